
/*
 * Connects the game to the engine across one run: it fills the component registry, names and
 * checks the shipped data, tries the sub-commands, then sets up the world and closes it down. The
 * data checks return strings, where empty means no problem; the sub-commands and gameStopping
 * return ints, where a negative one means there is no exit code to use. gameStarted creates the
 * RunTracker object, gameConfigured gives it the seed and gameStopping stops it, so they belong in
 * that order.
 */
#include <cstdio>
#include <iostream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavReader.h"
#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/input/Bindings.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/platform/AdService.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Atlas.h"
#include "engine/render/RenderSettings.h"
#include "game/GameRegistration.h"
#include "game/autoplay/AttractMode.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/dungeon/DestroyOnColider.h"
#include "game/dungeon/Dung1Spawner.h"
#include "game/dungeon/Dungeon1_Template.h"
#include "game/dungeon/DungeonCommand.h"
#include "game/dungeon/PLATDESTROYPLAT.h"
#include "game/dungeon/Skytemp.h"
#include "game/dungeon/SpawnMonster.h"
#include "game/dungeon/StageLook.h"
#include "game/dungeon/StageRock.h"
#include "game/dungeon/WorldFloor.h"
#include "game/dungeon/gateDung.h"
#include "game/dungeon/gatePeaLand.h"
#include "game/dungeon/roomADD.h"
#include "game/dungeon/startDung1.h"
#include "game/dungeon/startTextStage.h"
#include "game/effects/AdjustLight.h"
#include "game/effects/CamShaker.h"
#include "game/effects/CharacterGlow.h"
#include "game/effects/DeathEffect.h"
#include "game/effects/Dissovle.h"
#include "game/effects/GlobalLight.h"
#include "game/effects/MoveBackground.h"
#include "game/effects/MoveWithChild.h"
#include "game/effects/PlatFromUpDown.h"
#include "game/effects/Rumble.h"
#include "game/effects/ScreenEffects.h"
#include "game/effects/ShockRing.h"
#include "game/effects/SpawnParticle.h"
#include "game/effects/destroyAfterTime.h"
#include "game/effects/destroySelfAffter05s.h"
#include "game/effects/destroySelfAffter1s.h"
#include "game/effects/shining.h"
#include "game/enemies/Ant_AI.h"
#include "game/enemies/BestiarySign.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyAI_LightBulb.h"
#include "game/enemies/GreenGuy_AI.h"
#include "game/enemies/SkeletonSpawner.h"
#include "game/enemies/Skeleton_cloth_AI.h"
#include "game/enemies/TriggerRelay.h"
#include "game/enemies/Witch_AI.h"
#include "game/enemies/boss.h"
#include "game/enemies/fire.h"
#include "game/enemies/ghostHalo_AI.h"
#include "game/enemies/ghost_AI.h"
#include "game/enemies/lava.h"
#include "game/enemies/piranhaplant_AI.h"
#include "game/enemies/skeleton_AI.h"
#include "game/hud/ControlsEditor.h"
#include "game/hud/DamagedSaveNotice.h"
#include "game/hud/FirstSteps.h"
#include "game/hud/HeathBar.h"
#include "game/hud/HudLayout.h"
#include "game/hud/MessBox.h"
#include "game/hud/NumDame.h"
#include "game/hud/PauseScreen.h"
#include "game/hud/SaveProblemNotice.h"
#include "game/hud/ThumbClearance.h"
#include "game/hud/UI_Inventory.h"
#include "game/hud/UpdateUI.h"
#include "game/hud/chest.h"
#include "game/hud/clow.h"
#include "game/hud/dream.h"
#include "game/items/ItemAsset.h"
#include "game/items/ItemWorld.h"
#include "game/items/arrow.h"
#include "game/items/axe_bullet.h"
#include "game/items/dynamite.h"
#include "game/items/weaponOnPeaLand.h"
#include "game/player/CharacterController2D.h"
#include "game/player/Player.h"
#include "game/player/PlayerAttack.h"
#include "game/player/PlayerInterac.h"
#include "game/player/PlayerSounds.h"
#include "game/player/firepoint.h"
#include "game/replay/ReplayMarker.h"
#include "game/replay/ReplayPlayer.h"
#include "game/replay/SavedDataButton.h"
#include "game/runs/DailySeed.h"
#include "game/runs/RecordsScreen.h"
#include "game/runs/RunSeedLabel.h"
#include "game/runs/RunTimerSetting.h"
#include "game/runs/RunTracker.h"
#include "game/runs/RunsCommand.h"
#include "game/scenes/ExitDoor.h"
#include "game/scenes/FirstTimeOnPeaLand.h"
#include "game/scenes/NextScence2.h"
#include "game/scenes/PlayerComeFishStop.h"
#include "game/scenes/PlayerComeToMouseWhale.h"
#include "game/scenes/PopUpWhemPlayerCome.h"
#include "game/scenes/gotoSceneRooM.h"
#include "game/scenes/huongdanScene.h"
#include "game/scenes/showGuide.h"
#include "game/settings/Advertise.h"
#include "game/settings/AudioManager.h"
#include "game/settings/FlashPrompt.h"
#include "game/settings/GameManager.h"
#include "game/settings/SaveCommand.h"
#include "game/settings/SaveData.h"
#include "game/settings/SceneMusic.h"
#include "game/settings/setting.h"
#include "game/settings/setting_button.h"

namespace game {

namespace {

/// Adds one class, its fields and its operations to the registry.
template <class T>
void registerClass(qb::ComponentRegistry& registry) {
  // The qualified name picks the static member of T instead of this template. A class that neither
  // declares nor inherits one fails to compile as soon as it is listed below.
  T::registerClass(registry);
}

// Every component class of the game, in one list: a new class is one line here (and its own
// registerClass beside its code).
constexpr void (*kGameClasses[])(qb::ComponentRegistry&) = {
    registerClass<ItemAsset>,
    registerClass<CharacterController2D>,
    registerClass<Player>,
    registerClass<PlayerInterac>,
    registerClass<PlayerSounds>,
    registerClass<UI_Inventory>,
    registerClass<ItemWorld>,
    registerClass<weaponOnPeaLand>,
    // The character's template carries the weapon pivot.
    registerClass<arrow>,
    registerClass<axe_bullet>,
    registerClass<dynamite>,
    registerClass<firepoint>,
    registerClass<PlayerAttack>,
    registerClass<NumDame>,
    registerClass<MessBox>,
    registerClass<HeathBar>,
    registerClass<dream>,
    registerClass<chest>,
    registerClass<UpdateUI>,
    registerClass<clow>,
    registerClass<FirstSteps>,
    registerClass<PauseScreen>,
    registerClass<HudLayout>,
    registerClass<ThumbClearance>,
    registerClass<ControlsEditor>,
    registerClass<DeathEffect>,
    registerClass<CamShaker>,
    registerClass<PlatFromUpDown>,
    registerClass<MoveWithChild>,
    registerClass<MoveBackground>,
    registerClass<SpawnParticle>,
    registerClass<destroySelfAffter05s>,
    registerClass<destroySelfAffter1s>,
    registerClass<ShockRing>,
    registerClass<destroyAfterTime>,
    registerClass<GlobalLight>,
    registerClass<AdjustLight>,
    registerClass<Dissovle>,
    registerClass<shining>,
    registerClass<ScreenEffects>,
    registerClass<CharacterGlow>,
    registerClass<AudioManager>,
    registerClass<SceneMusic>,
    registerClass<GameManager>,
    registerClass<FlashPrompt>,
    registerClass<setting>,
    registerClass<setting_button>,
    registerClass<Skytemp>,
    registerClass<NextScence2>,
    registerClass<gotoSceneRooM>,
    registerClass<huongdanScene>,
    registerClass<showGuide>,
    registerClass<PopUpWhemPlayerCome>,
    registerClass<ExitDoor>,
    registerClass<FirstTimeOnPeaLand>,
    registerClass<PlayerComeFishStop>,
    registerClass<PlayerComeToMouseWhale>,
    registerClass<skeleton_AI>,
    registerClass<Skeleton_cloth_AI>,
    registerClass<SkeletonSpawner>,
    registerClass<Enemy>,
    registerClass<GreenGuy_AI>,
    registerClass<ghost_AI>,
    registerClass<ghostHalo_AI>,
    registerClass<EnemyAI_LightBulb>,
    registerClass<Witch_AI>,
    registerClass<fire>,
    registerClass<piranhaplant_AI>,
    registerClass<Ant_AI>,
    registerClass<lava>,
    registerClass<TriggerRelay>,
    registerClass<boss>,
    registerClass<BestiarySign>,
    registerClass<SaveProblemNotice>,
    registerClass<DamagedSaveNotice>,
    registerClass<Dungeon1_Template>,
    registerClass<Dung1Spawner>,
    registerClass<roomADD>,
    registerClass<DestroyOnColider>,
    registerClass<PLATDESTROYPLAT>,
    registerClass<SpawnMonster>,
    registerClass<startDung1>,
    registerClass<startTextStage>,
    registerClass<WorldFloor>,
    registerClass<StageLook>,
    registerClass<StageRock>,
    registerClass<gateDung>,
    registerClass<gatePeaLand>,
    registerClass<Advertise>,
    registerClass<AutoplayBot>,
    registerClass<AttractMode>,
    // Runs worth keeping: the run's tracker, the records, their labels and settings, replays.
    registerClass<RunTracker>,
    registerClass<RecordsScreen>,
    registerClass<RunSeedLabel>,
    registerClass<RunTimerSetting>,
    registerClass<ReplayMarker>,
    registerClass<SavedDataButton>,
};

}  // namespace

void registerGameComponents(qb::ComponentRegistry& registry) {
  for (auto add : kGameClasses) add(registry);
}

// Builds relative paths without testing that they exist. Eight atlases give 16 paths, such as
// atlases/enemies.json and atlases/enemies.png, and the index makes 17; each sound entry that
// passes the test below then adds one. Two ids that name the same WAV add it twice.
std::vector<std::string> requiredAssets() {
  std::vector<std::string> out;
  for (const char* atlas : {"enemies", "font", "fx", "hud", "player", "projectiles", "tiles", "weapons"}) {
    out.push_back(std::string("atlases/") + atlas + ".json");
    out.push_back(std::string("atlases/") + atlas + ".png");
  }
  out.push_back("sounds/index.json");
  if (auto text = qb::assets::readText("sounds/index.json")) {
    const auto index = qb::parseJsonOrDiscarded(*text);
    // An index that is not an object, or an entry without a text "file", is passed over here
    // without a message; checkShippedData reads the same file and reports both.
    if (index.is_object())
      for (const auto& entry : index)
        // A sound the page is still preparing comes later; the game starts without it.
        if (entry.is_object() && entry.contains("file") && entry["file"].is_string() &&
            !qb::AudioClip::pending(entry["file"].get<std::string>()))
          out.push_back(entry["file"].get<std::string>());
  }
  return out;
}

namespace {

// Every atlas the build ships: the first eight are required, the rest (props, story pictures,
// the stages' tile looks) are checked when present.
constexpr const char* kShippedAtlases[] = {"enemies",     "font",        "fx",          "hud",       "player",
                                           "projectiles", "tiles",       "weapons",     "props",     "sky",
                                           "story",       "tiles_crypt", "tiles_ember", "tiles_moss"};

// The first problem of a WAV file, read from its header only (the music is too long to decode
// at start-up); "" when it is sound.
std::string wavProblem(const std::string& path) {
  // Finds the file, reads its start and its length, and hands both to readWavLayout. An empty
  // resolved path has two meanings, so the pending test has to come before the missing one.
  const std::string full = qb::assets::resolve(path);
  if (full.empty() && qb::AudioClip::pending(path)) return "";  // the page is still preparing it
  if (full.empty()) return path + ": not in the asset folders";
  std::FILE* f = std::fopen(full.c_str(), "rb");
  if (!f) return full + ": cannot be opened";
  std::string head(4096, '\0');
  // Cut to the bytes really read, so a file of 100 bytes gives a header of 100 and not one padded
  // to 4096 with zeros that the layout reader would take for file content.
  head.resize(std::fread(head.data(), 1, head.size(), f));
  const bool seekOk = std::fseek(f, 0, SEEK_END) == 0;
  // The length comes from the file itself, as head may hold only its first 4096 bytes. A failed
  // seek and a failed ftell both leave -1 here.
  const long size = seekOk ? std::ftell(f) : -1;
  std::fclose(f);
  // Tested before the cast below, which would turn -1 into a huge unsigned length.
  if (size < 0) return full + ": cannot be read";
  std::string why;
  if (!qb::readWavLayout(head, static_cast<std::uint64_t>(size), &why)) return full + ": " + why;
  return "";
}

// The problem of a settings file that is present; an absent one keeps its loader's defaults.
std::string settingsProblem(const std::string& path) {
  // Reads the text, then picks a parser by exact path. The parsers report in different ways, by a
  // returned message or by an exception, and both end up as the string returned here.
  std::string problem;
  const auto text = qb::assets::readText(path, qb::kMaxDataFileBytes, &problem);
  const std::string full = qb::assets::locate(path);
  // No text and no problem means the file is absent, which is allowed; no text with a problem
  // means it is there but could not be used.
  if (!text) return problem.empty() ? "" : full + ": " + problem;
  try {
    if (path == "settings/render.json") {
      // The parsed values go into a local that is dropped on return; only the message matters
      // here. The audio and bindings branches work the same way.
      qb::RenderSettings d;
      return qb::RenderSettings::parse(*text, full, d);
    }
    if (path == "settings/layers.json") {
      // Called for its exceptions alone: a DataError thrown inside becomes the message in the
      // handler below, and a normal return counts as no problem. The ads and haptics calls are
      // used likewise.
      qb::PhysicsSettings::load(full);
      return "";
    }
    if (path == "settings/audio.json") {
      qb::AudioSystem::Config c;
      return qb::AudioSystem::parseConfig(*text, full, c);
    }
    if (path == "settings/ads.json") {
      qb::HouseAds::readSettings(path);
      return "";
    }
    if (path == "settings/haptics.json") {
      rumble::checkSettings();
      return "";
    }
    if (path == "settings/bindings.json") {
      qb::Bindings b;
      std::string error;
      return qb::Bindings::parse(*text, full, b, error) ? "" : error;
    }
    const auto j = qb::parseJson(*text);
    if (!j.is_object()) return full + ": the top level must be an object";
  } catch (const qb::DataError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return full + ": not valid JSON (" + e.what() + ")";
  }
  return "";
}

}  // namespace

// Goes through atlases, then the sound index and its WAVs, then the settings, and stops at the
// first problem, so one call reports one problem even if there are several. Atlases loaded before
// a failure stay in the global library.
std::string checkShippedData() {
  for (const char* name : kShippedAtlases) {
    const std::string json = std::string("atlases/") + name + ".json";
    if (qb::assets::resolve(json).empty()) continue;  // the required ones were checked before
    try {
      // Kept: play would load it again at once.
      qb::AtlasLibrary::global().add(qb::AtlasLibrary::loadFile(name, json));
    } catch (const qb::DataError& e) {
      return e.what();
    }
  }

  const std::string indexPath = "sounds/index.json";
  const std::string indexFull = qb::assets::locate(indexPath);
  std::string problem;
  const auto text = qb::assets::readText(indexPath, qb::kMaxDataFileBytes, &problem);
  if (!text) return indexFull + ": " + (problem.empty() ? "cannot be read" : problem);
  nlohmann::json index;
  try {
    index = qb::parseJson(*text);
  } catch (const std::exception& e) {
    return indexFull + ": not valid JSON (" + e.what() + ")";
  }
  if (!index.is_object()) return indexFull + ": the top level must be an object of sound ids";
  // nlohmann::json keeps object keys sorted by default, so with several bad sounds the one whose
  // id sorts first is reported, whatever their order in the file.
  for (const auto& [id, entry] : index.items()) {
    if (!entry.is_object() || !entry.contains("file") || !entry["file"].is_string())
      return indexFull + ": sound " + id + " must be an object with a \"file\" naming its WAV";
    // The shape test above must pass first: get<std::string>() throws on a value that is not a
    // string, and nothing here catches it.
    if (std::string why = wavProblem(entry["file"].get<std::string>()); !why.empty()) return why;
  }

  // Each name must match a comparison in settingsProblem to the letter; a file added here without
  // a branch there is only tested for being JSON with an object at the top.
  for (const char* file : {"settings/render.json", "settings/layers.json", "settings/audio.json", "settings/ads.json",
                           "settings/haptics.json", "settings/bindings.json"})
    if (std::string why = settingsProblem(file); !why.empty()) return why;
  return "";
}

// Offers the words to four handlers in turn; the first result of 0 or more ends the search. If
// replay and save give -1 and runs gives 1, the result is 1 and the dungeon handler is not called.
int runSubcommand(const qb::AppConfig& config, const std::string& dataDir) {
  if (const int replay = runReplayCommand(config, dataDir); replay >= 0) return replay;
  int code = runSaveCommand(config, dataDir);
  if (code < 0) code = runRunsCommand(config, dataDir, std::cout, std::cerr);
  return code >= 0 ? code : runDungeonCommand(config, std::cout, std::cerr);
}

// Meant to run once, as each call adds another flush hook and another pair of lasting objects. The
// hook goes in first, so it is in place before the save is touched.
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
  // The run history follows every run of the session.
  qb::GameObject& runs = world.createObject("RunTracker");
  runs.addComponent<RunTracker>();
  runs.dontDestroyOnLoad();
}

// Starts recording, sets up replay watching and the tracker, then chooses who may play by itself:
// the bot at once, the idle demo later, or neither when a script supplies the input without
// autoplay. Bot and demo exclude each other here, as the demo adds an AutoplayBot of its own.
void gameConfigured(qb::World& world, const qb::AppConfig& config, std::uint64_t seed) {
  startRecordingRuns(world, seed);
  // The data folder is looked up when the callback runs, not when it is set, because AttractMode
  // swaps that folder during a demo. A replay that cannot start is only logged.
  RecordsScreen::watch = [](const RunEntry& run) {
    std::string why;
    if (!playReplay(qb::persistentDataPath() + "/" + run.replayFile(), &why)) qb::log::warn(why);
  };
  if (RunTracker* runs = RunTracker::instance.get()) {
    runs->setSessionSeed(seed);
    // An empty date means today's UTC date; a given one is passed on as written. The session seed
    // is already set by then.
    if (config.daily) runs->startDaily(config.date.empty() ? todayUtc() : config.date);
  }
  if (!config.autoplay) {
    // The title screen's demo after idle seconds (not while a script plays the input).
    if (config.inputScript.empty()) {
      qb::GameObject& attract = world.createObject("AttractMode");
      attract.addComponent<AttractMode>();
      // startDemo puts the bot on this same object and then loads the menu scene, so an object
      // tied to the scene would be lost just as the demo begins.
      attract.dontDestroyOnLoad();
    }
    return;
  }
  qb::GameObject& bot = world.createObject("Autoplay");
  bot.addComponent<AutoplayBot>().setSeed(seed);
  bot.dontDestroyOnLoad();
}

int gameStopping(qb::World& world) {
  stopRecordingRuns(world);
  if (RunTracker* runs = RunTracker::instance.get()) runs->stop();
  AutoplayBot* bot = AutoplayBot::Instance;
  // A demo's bot is an AutoplayBot too, so its presence alone does not mean an autoplay run; while
  // a demo runs the answer is -1 and no summary is printed.
  if (!bot || (AttractMode::Instance && AttractMode::Instance->demoRunning())) return -1;
  const AutoplaySummary s = bot->summary();
  std::printf("%s\n", s.format().c_str());
  std::fflush(stdout);
  // Stuck outranks errors: a stuck bot with two logged errors gives 3, while one that is not stuck
  // gives 1 for the same two errors.
  if (bot->stuck()) return 3;
  return s.errors > 0 ? 1 : 0;
}

}  // namespace game
