#include "game/GameRegistration.h"

#include <cstdio>
#include <iostream>

#include "engine/core/Assets.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "game/autoplay/AttractMode.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/dungeon/DungeonCommand.h"
#include "game/dungeon/RegisterDungeon.h"
#include "game/dungeon/RegisterGates.h"
#include "game/dungeon/Skytemp.h"
#include "game/effects/RegisterEffects.h"
#include "game/enemies/RegisterEnemies.h"
#include "game/hud/DamagedSaveNotice.h"
#include "game/hud/RegisterHud.h"
#include "game/hud/SaveProblemNotice.h"
#include "game/items/RegisterItems.h"
#include "game/player/RegisterPlayer.h"
#include "game/scenes/RegisterScenes.h"
#include "game/settings/Advertise.h"
#include "game/settings/AudioManager.h"
#include "game/settings/RegisterSettings.h"
#include "game/settings/SaveCommand.h"
#include "game/settings/SaveData.h"

namespace game {

void registerGameComponents(qb::ComponentRegistry& registry) {
  registerItemsComponents(registry);
  registerPlayerComponents(registry);
  registerHudComponents(registry);
  registerEffectsComponents(registry);
  registerAudioManager(registry);
  registerSettingsComponents(registry);
  registerSkytemp(registry);
  registerScenesComponents(registry);
  registerEnemiesComponents(registry);
  registerSaveProblemNotice(registry);
  registerDamagedSaveNotice(registry);
  registerDungeonComponents(registry);
  registerGateComponents(registry);
  registerAdvertiseClass(registry);
  registerAutoplayBot(registry);
  registerAttractMode(registry);
}

std::vector<std::string> requiredAssets() {
  std::vector<std::string> out;
  for (const char* atlas : {"enemies", "font", "fx", "hud", "player", "projectiles", "tiles", "weapons"}) {
    out.push_back(std::string("atlases/") + atlas + ".json");
    out.push_back(std::string("atlases/") + atlas + ".png");
  }
  out.push_back("sounds/index.json");
  if (auto text = qb::assets::readText("sounds/index.json")) {
    const auto index = qb::parseJsonOrDiscarded(*text);
    if (index.is_object())
      for (const auto& entry : index)
        if (entry.is_object() && entry.contains("file") && entry["file"].is_string())
          out.push_back(entry["file"].get<std::string>());
  }
  return out;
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

void gameConfigured(qb::World& world, const qb::AppConfig& config, std::uint64_t seed) {
  if (!config.autoplay) {
    // The title screen's demo after idle seconds (not while a script plays the input).
    if (config.inputScript.empty()) {
      qb::GameObject& attract = world.createObject("AttractMode");
      attract.addComponent<AttractMode>();
      attract.dontDestroyOnLoad();
    }
    return;
  }
  qb::GameObject& bot = world.createObject("Autoplay");
  bot.addComponent<AutoplayBot>().setSeed(seed);
  bot.dontDestroyOnLoad();
}

int gameStopping(qb::World& /*world*/) {
  AutoplayBot* bot = AutoplayBot::Instance;
  if (!bot || (AttractMode::Instance && AttractMode::Instance->demoRunning())) return -1;
  const AutoplaySummary s = bot->summary();
  std::printf("%s\n", s.format().c_str());
  std::fflush(stdout);
  if (bot->stuck()) return 3;
  return s.errors > 0 ? 1 : 0;
}

}  // namespace game
