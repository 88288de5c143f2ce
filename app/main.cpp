// Quillbarrow: the executable only hands the game's parts to the engine's app loop.
#include "engine/app/App.h"
#include "game/GameRegistration.h"

int main(int argc, char** argv) {
  qb::GameHooks hooks;
  hooks.registerComponents = game::registerGameComponents;
  hooks.subcommand = game::runSubcommand;
  hooks.started = game::gameStarted;
  hooks.configured = game::gameConfigured;
  hooks.stopping = game::gameStopping;
  hooks.requiredAssets = game::requiredAssets;
  hooks.checkData = game::checkShippedData;
  hooks.defaultScene = game::kStartScene;
  return qb::runApp(argc, argv, hooks);
}
