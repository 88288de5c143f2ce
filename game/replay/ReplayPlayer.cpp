/*
 * Plays a recorded run in two ways. playReplay() runs it inside the open game: it swaps in a
 * scratch folder, preferences, clocks and random streams while the replay's scene loads, and
 * endInGame() swaps the player's back when that scene unloads. runReplayCommand() instead starts a
 * whole app on a scratch folder and turns the recorder's verdict into an exit code. Both share
 * readReplay(), makeScratch() and putStart(), and both rely on the recorder held in
 * recorderSlot(), so recording must have started before a replay is played.
 */
#include "game/replay/ReplayPlayer.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/app/App.h"
#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "game/GameRegistration.h"
#include "game/replay/BuildId.h"
#include "game/replay/ReplayMarker.h"
#include "game/replay/RunRecorder.h"
#include "game/runs/RunTracker.h"
#include "game/settings/SaveData.h"

namespace game {
namespace {

// Both ways of playing begin here: through loadScene() inside the game and through the --scene
// option on the command.
constexpr int kDungeonScene = 5;

// Owns the recorder; the world is given only a plain pointer, so it has to be removed from the
// world before this slot is reset or replaced.
std::unique_ptr<RunRecorder>& recorderSlot() {
  static std::unique_ptr<RunRecorder> r;
  return r;
}

// A fresh scratch folder holding the save and preference keys a replay starts from; "" (and
// `error`) when it cannot be made.
std::string makeScratch(const ReplayFile& f, std::string* error) {
  std::error_code ec;
  std::string tmpl = (std::filesystem::temp_directory_path(ec) / "quillbarrow-replay-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so tmpl holds the real folder name afterwards.
  if (ec || !mkdtemp(tmpl.data())) {
    *error = "no scratch folder could be made to play it in";
    return "";
  }
  std::string why;
  if (!qb::writeFileAtomic(tmpl + "/quillbarrow.quillbarrow", f.save, &why)) {
    *error = "its save could not be put in a scratch folder (" + why + ")";
    // The half-made folder is removed here because the caller gets only an empty string and could
    // not find it.
    std::filesystem::remove_all(tmpl, ec);
    return "";
  }
  qb::Prefs prefs(tmpl);
  for (const auto& [k, v] : f.prefs) prefs.setInt(k, v);
  return tmpl;
}

qb::InputSystem::Device deviceOf(const std::string& name) {
  if (name == "pad") return qb::InputSystem::Device::Pad;
  if (name == "keyboard") return qb::InputSystem::Device::KeyboardMouse;
  // ReplayFile::parse() lets only touch, keyboard and pad through, so this line stands for touch.
  return qb::InputSystem::Device::Touch;
}

// Puts the world at the run's start: clocks, random streams, the ads' readiness, the input.
void putStart(qb::World& world, const ReplayFile& f, const std::string& path) {
  if (RunTracker* runs = RunTracker::instance.get()) runs->playingReplay(f.seed);
  // The recorded values overwrite the world's, so a caller that wants the old ones back must save
  // them first, as playReplay() does.
  world.restoreClock(f.clock, f.accumulator);
  world.random().setState(f.playRandom);
  world.cosmeticRandom().setState(f.cosmeticRandom);
  if (auto* ads = world.subsystem<qb::HouseAds>())
    ads->restoreReadiness({f.adsInitialized, f.adsReadyAt, f.adsReadyReported});
  if (auto* in = world.subsystem<qb::InputSystem>()) {
    in->playScript(qb::InputScript::parse(qb::InputScript::header(f.seed) + f.input, path));
    in->holdKeys(f.held);
    in->setLastDevice(deviceOf(f.device));
  }
}

// Refuses a replay this build cannot play: one line naming the file.
std::optional<ReplayFile> readReplay(const std::string& path, std::string* error) {
  try {
    ReplayFile f = ReplayFile::load(path);
    // The whole string is compared, since other code could turn the same input into a different
    // run.
    if (f.build != buildId()) {
      *error = path + ": made by build " + f.build + ", this is build " + buildId() + "; it cannot be played here";
      return std::nullopt;
    }
    return f;
  } catch (const qb::DataError& e) {
    *error = e.what();
    return std::nullopt;
  }
}

// The game playing a replay inside itself.
struct InGame {
  std::string scratch, playerFolder;
  // Borrowed from the world, unlike replayPrefs, which is owned here.
  qb::Prefs* playerPrefs = nullptr;
  std::unique_ptr<qb::Prefs> replayPrefs;
  // The player's clock, step remainder and random states, taken as the replay's scene loads.
  qb::Time clock;
  double accumulator = 0.0;
  std::uint64_t play = 0, cosmetic = 0;
  qb::Handle<qb::GameObject> marker;
  int returnScene = 0;
  // True from playReplay() until the player's state is back, which blocks a second replay in
  // between.
  bool active = false;
};

InGame& inGame() {
  static InGame g;
  return g;
}

// Ends an in-game replay: the return scene loads, and as the replay's scene unloads the player's
// folder, preferences, clocks and random streams come back.
void endInGame(qb::World& world) {
  InGame& g = inGame();
  RunRecorder* rec = RunRecorder::current();
  if (!g.active || !rec) return;
  // The swap waits for the unload, so the replay's scene never runs on the player's folder and
  // preferences. It is registered before loadScene() below, which causes that unload.
  rec->atNextUnload([&world] {
    InGame& g = inGame();
    if (auto* in = world.subsystem<qb::InputSystem>()) in->stopScript();
    if (RunTracker* runs = RunTracker::instance.get()) runs->playingReplay(std::nullopt);
    // Writes still under way belong to the replay and must finish while the path points at the
    // scratch folder; after the switch they could land in the player's.
    SaveData::waitForSaves();
    qb::flushPendingFiles();
    qb::setPersistentDataPath(g.playerFolder);
    // The world must let go of the replay's preferences before the next line destroys them.
    world.setPrefs(g.playerPrefs);
    g.replayPrefs.reset();
    std::error_code ec;
    std::filesystem::remove_all(g.scratch, ec);
    world.restoreClock(g.clock, g.accumulator);
    world.random().setState(g.play);
    world.cosmeticRandom().setState(g.cosmetic);
    // The marker survives scene loads, so it has to be destroyed by hand; the handle is empty if
    // it is already gone.
    if (qb::GameObject* m = g.marker.get()) world.destroy(m);
    g.active = false;
    qb::log::info("replay ended; the player's game is back");
  });
  world.loadScene(g.returnScene);
}

}  // namespace

std::string lastReplay(const std::string& dataDir) {
  // Takes the last name, so the answer depends on the order listReplays() gives.
  const auto names = RunRecorder::listReplays(dataDir);
  return names.empty() ? "" : RunRecorder::folderOf(dataDir) + "/" + names.back();
}

void startRecordingRuns(qb::World& world, std::uint64_t seed) {
  auto& slot = recorderSlot();
  // The old recorder is detached first, because the assignment below destroys it.
  if (slot) world.removeSubsystem(slot.get());
  slot = std::make_unique<RunRecorder>(world, qb::persistentDataPath(), seed);
  world.addSubsystem(slot.get());
}

void stopRecordingRuns(qb::World& world) {
  auto& slot = recorderSlot();
  if (!slot) return;
  // The recorder is told of the ending while it is still attached, then detached, then destroyed.
  slot->programEnding();
  world.removeSubsystem(slot.get());
  slot.reset();
}

bool replayPlaying() { return inGame().active; }

bool playReplay(const std::string& path, std::string* error, int returnScene) {
  std::string why;
  // Returns false so that each refusal is a single return statement. The caller's error may be
  // null, which is why the helpers write to why instead.
  auto fail = [&](const std::string& line) {
    if (error) *error = line;
    qb::log::warn(line);
    return false;
  };
  qb::World* world = qb::World::current();
  RunRecorder* rec = RunRecorder::current();
  if (!world || !rec) return fail(path + ": no game is running to play it in");
  if (inGame().active) return fail(path + ": a replay is already playing");
  auto f = readReplay(path, &why);
  if (!f) return fail(why);
  // Saves made so far land in the player's folder before the scratch one takes its place.
  SaveData::waitForSaves();
  qb::flushPendingFiles();
  const std::string scratch = makeScratch(*f, &why);
  if (scratch.empty()) return fail(path + ": " + why);
  InGame& g = inGame();
  // Nothing after this point can refuse the replay, so no early return leaves the flag set.
  g.active = true;
  g.scratch = scratch;
  g.returnScene = returnScene;
  // Shared because the callback runs after this function has returned and f is gone.
  auto file = std::make_shared<ReplayFile>(*f);
  rec->expectAtNextLoad(*f, [world, file, path] {
    InGame& g = inGame();
    // Read at the load and not when playReplay() is called, so anything that changed in between is
    // kept. All six values must be taken before the lines below replace them.
    g.playerFolder = qb::persistentDataPath();
    g.playerPrefs = world->prefs();
    g.clock = world->time();
    g.accumulator = world->stepAccumulator();
    g.play = world->random().state();
    g.cosmetic = world->cosmeticRandom().state();
    qb::setPersistentDataPath(g.scratch);
    g.replayPrefs = std::make_unique<qb::Prefs>(g.scratch);
    world->setPrefs(g.replayPrefs.get());
    putStart(*world, *file, path);
  });
  rec->onPlaybackEnd = [world](bool same) {
    qb::log::info(same ? "replay played to its recorded end" : "replay ended differently from its recording");
    endInGame(*world);
  };
  qb::GameObject& m = world->createObject("ReplayMarker");
  // Otherwise the loadScene() call below would remove the marker along with the old scene.
  m.dontDestroyOnLoad();
  m.addComponent<ReplayMarker>().onLeave = [world] {
    if (RunRecorder* r = RunRecorder::current()) r->abandonPlayback();
    endInGame(*world);
  };
  g.marker = qb::Handle<qb::GameObject>(&m);
  qb::log::info("replay ", path, " playing");
  world->loadScene(kDungeonScene);
  return true;
}

// Returns -1 when the words are not a replay command, 2 for wrong usage, 1 when the replay cannot
// be read or prepared, and otherwise the code of the app it runs.
int runReplayCommand(const qb::AppConfig& config, const std::string& dataDir) {
  const auto& words = config.positional;
  if (words.empty() || words[0] != "replay") return -1;
  if (words.size() != 2) {
    std::fprintf(stderr, "quillbarrow: usage: quillbarrow replay FILE|last [--headless]\n");
    return 2;
  }
  std::string path = words[1];
  if (path == "last") {
    path = lastReplay(dataDir);
    if (path.empty()) {
      std::fprintf(stderr, "quillbarrow: no replays in %s yet\n", RunRecorder::folderOf(dataDir).c_str());
      return 1;
    }
  }
  std::string why;
  auto f = readReplay(path, &why);
  if (!f) {
    std::fprintf(stderr, "quillbarrow: %s\n", why.c_str());
    return 1;
  }
  const std::string scratch = makeScratch(*f, &why);
  if (scratch.empty()) {
    std::fprintf(stderr, "quillbarrow: %s: %s\n", path.c_str(), why.c_str());
    return 1;
  }

  // The game runs again on the scratch folder, from the run's first stage.
  std::vector<std::string> args = {
      "quillbarrow",           "--data-dir", scratch,   "--scene", std::to_string(kDungeonScene), "--seed",
      std::to_string(f->seed), "--ads",      f->adsMode};
  if (config.headless) args.push_back("--headless");
  if (config.log) args.push_back("--log");
  if (!config.screenshot.empty()) {
    args.push_back("--screenshot");
    args.push_back(config.screenshot);
  }
  for (const std::string& r : qb::assets::roots()) {
    args.push_back("--assets");
    args.push_back(r);
  }
  // Filled only once args is complete: the pointers refer to its strings, and a later push_back
  // could move them.
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());

  auto played = std::make_shared<ReplayFile>(*f);
  bool left = false;
  qb::GameHooks hooks;
  hooks.started = gameStarted;
  hooks.requiredAssets = requiredAssets;
  hooks.checkData = checkShippedData;
  hooks.defaultScene = kDungeonScene;
  hooks.configured = [played, path, &left, headless = config.headless](qb::World& world, const qb::AppConfig&,
                                                                       std::uint64_t) {
    // Creates the recorder that the next line fetches, so the order matters.
    startRecordingRuns(world, played->seed);
    RunRecorder* rec = RunRecorder::current();
    putStart(world, *played, path);
    rec->expect(*played, true);
    rec->onPlaybackEnd = [&world](bool) { world.quit(); };
    // Without a window there is nobody to show the mark to or to ask to leave.
    if (!headless) {
      qb::GameObject& m = world.createObject("ReplayMarker");
      m.dontDestroyOnLoad();
      m.addComponent<ReplayMarker>().onLeave = [&world, &left] {
        left = true;
        if (RunRecorder* r = RunRecorder::current()) r->abandonPlayback();
        world.quit();
      };
    }
  };
  int verdictCode = 0;
  hooks.stopping = [&](qb::World& world) -> int {
    RunRecorder* rec = RunRecorder::current();
    if (!rec) return -1;
    // Leaving early is not an ending to be judged, so the recorder is told of the end only
    // otherwise.
    if (!left) rec->programEnding();
    // Verdict and summary are copied because stopRecordingRuns() destroys the recorder.
    const std::optional<std::string> verdict = rec->verdict();
    const std::string summary = rec->lastSummary();
    stopRecordingRuns(world);
    if (left) return 0;
    if (!summary.empty()) std::printf("%s\n", summary.c_str());
    std::fflush(stdout);
    // No verdict means the run's end was not reached, a non-empty one says what went wrong, and an
    // empty one is success with code 0.
    if (!verdict) {
      std::fprintf(stderr, "quillbarrow: %s: the replay did not reach its run's end\n", path.c_str());
      verdictCode = 1;
    } else if (!verdict->empty()) {
      std::fprintf(stderr, "quillbarrow: %s: %s\n", path.c_str(), verdict->c_str());
      verdictCode = 1;
    }
    return verdictCode;
  };
  const int code = qb::runApp(static_cast<int>(argv.size()), argv.data(), hooks);
  std::error_code ec;
  // Only after runApp() has returned, since the app uses this folder as its data folder. A failure
  // to delete does not change the exit code.
  std::filesystem::remove_all(scratch, ec);
  return code;
}

}  // namespace game
