#include "game/GameRegistration.h"

#include <iostream>

#include "engine/platform/AtomicFile.h"
#include "game/dungeon/DungeonCommand.h"
#include "game/dungeon/RegisterDungeon.h"
#include "game/effects/RegisterEffects.h"
#include "game/enemies/RegisterEnemies.h"
#include "game/hud/RegisterHud.h"
#include "game/hud/SaveProblemNotice.h"
#include "game/items/RegisterItems.h"
#include "game/player/RegisterPlayer.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SaveCommand.h"
#include "game/settings/SaveData.h"

namespace game {

void registerGameComponents(qb::ComponentRegistry& registry) {
  registerItemsComponents(registry);
  registerPlayerComponents(registry);
  registerHudComponents(registry);
  registerEffectsComponents(registry);
  registerAudioManager(registry);
  registerEnemiesComponents(registry);
  registerSaveProblemNotice(registry);
  registerDungeonComponents(registry);
}

int runSubcommand(const qb::AppConfig& config, const std::string& dataDir) {
  const int code = runSaveCommand(config, dataDir);
  return code >= 0 ? code : runDungeonCommand(config, std::cout, std::cerr);
}

void gameStarted(qb::World& world) {
  // Saves are written by a background writer; a flush first lets it finish, so the flush that
  // follows covers the newest record.
  qb::addFlushHook([] { SaveData::waitForSaves(); });
  // A good save at launch becomes the backup the loader falls back to if the file is damaged.
  SaveData::LoadState();
  SaveData::KeepBackup();
  // One watcher for the whole run tells the player once when saving stops working.
  qb::GameObject& notice = world.createObject("SaveProblemNotice");
  notice.addComponent<SaveProblemNotice>();
  notice.dontDestroyOnLoad();
}

}  // namespace game
