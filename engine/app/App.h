#pragma once
// The program: parses the command line, opens the data folder and log, builds the world and its
// engine modules, loads the start scene and runs the frame loop (windowed or headless).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/platform/AppConfig.h"

namespace qb {

class World;

struct GameHooks {
  /// Registers the game's component classes.
  std::function<void(ComponentRegistry&)> registerComponents;
  /// Handles positional sub-commands ("save show"); returns the exit code, or -1 when the
  /// arguments are not a sub-command of the game.
  std::function<int(const AppConfig&, const std::string& dataDir)> subcommand;
  /// Called once the world and its modules are up, before the first scene loads.
  std::function<void(World&)> started;
  /// Asset files the game cannot run without (built pictures and sounds); a missing one stops
  /// the start with a message naming it.
  std::function<std::vector<std::string>()> requiredAssets;
  /// Scene to start at when --scene is not given.
  int defaultScene = 0;
};

/// Runs the program; returns the process exit code.
int runApp(int argc, const char* const* argv, const GameHooks& hooks);

}  // namespace qb
