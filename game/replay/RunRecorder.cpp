/*
 * Follows each run through the world's scene hooks and turns it into a replay file, or into a
 * verdict when a replay is being played. Leaving the hub takes a snapshot, the dungeon's load
 * makes it the run's start and opens the tally and the input capture, and lateUpdate feeds the
 * tally. When a scene unloads its end figures are taken at once, but only the next sceneLoaded
 * knows whether the run goes on or finish is called. While expected_ is set, finish compares and
 * writes nothing.
 */
#include "game/replay/RunRecorder.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Prefs.h"
#include "game/autoplay/AttractMode.h"
#include "game/enemies/boss.h"
#include "game/player/PlayerInterac.h"
#include "game/replay/BuildId.h"
#include "game/runs/RunTracker.h"
#include "game/settings/SaveData.h"

namespace game {
namespace {

constexpr int kHubScene = 4;
constexpr int kDungeonScene = 5;
constexpr int kBossScene = 6;

// Built at first use and shared by the whole program, so names can be set before a recorder
// exists.
std::set<std::string>& keptNames() {
  static std::set<std::string> names;
  return names;
}

// Hyphens stand where the time's colons would be because this text goes into the replay's file
// name. The fields have fixed widths, so sorting by name sorts by time.
std::string utcNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H-%M-%SZ", &tm);
  return buf;
}

const char* deviceName(qb::InputSystem::Device d) {
  switch (d) {
    case qb::InputSystem::Device::Pad: return "pad";
    case qb::InputSystem::Device::KeyboardMouse: return "keyboard";
    case qb::InputSystem::Device::Touch: break;
  }
  return "touch";
}

const char* adsName(qb::AdMode m) {
  switch (m) {
    case qb::AdMode::Never: return "never";
    case qb::AdMode::Fail: return "fail";
    case qb::AdMode::House: break;
  }
  return "house";
}

}  // namespace

// Replaces the whole list; names from an earlier call are not kept.
void setReplaysToKeep(std::vector<std::string> names) { keptNames() = {names.begin(), names.end()}; }

RunRecorder* RunRecorder::current() {
  qb::World* w = qb::World::current();
  return w ? w->subsystem<RunRecorder>() : nullptr;
}

RunRecorder::RunRecorder(qb::World& world, std::string dataDir, std::uint64_t seed)
    : world_(world), dataDir_(std::move(dataDir)), seed_(seed) {}

RunRecorder::~RunRecorder() = default;

std::string RunRecorder::folderOf(const std::string& dataDir) { return dataDir + "/replays"; }

// A missing folder sets `ec` and the loop has nothing to visit, so the result is empty rather than
// an exception.
std::vector<std::string> RunRecorder::listReplays(const std::string& dataDir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folderOf(dataDir), ec)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file(ec) && name.size() > 9 && name.ends_with(ReplayFile::kExtension)) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Walks from newest to oldest. Named files are passed over before counting, so they use up no
// place: with keep 2 and files a, b, c, d where c is named, d and b are kept, c stays and a is
// removed.
void RunRecorder::prune(const std::string& dataDir, int keep) {
  std::vector<std::string> names = listReplays(dataDir);
  int kept = 0;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (keptNames().count(*it)) continue;
    if (kept++ < keep) continue;
    std::error_code ec;
    std::filesystem::remove(folderOf(dataDir) + "/" + *it, ec);
    if (ec) qb::log::warn(folderOf(dataDir), "/", *it, ": an old replay could not be removed (", ec.message(), ")");
  }
}

// Clearing the old verdict matters: sceneLoaded starts a playback only while there is none.
void RunRecorder::expect(ReplayFile replay, bool loadedNow) {
  expected_ = std::move(replay);
  bumpAfterLoad_ = loadedNow;
  verdict_.reset();
}

void RunRecorder::expectAtNextLoad(ReplayFile replay, std::function<void()> atLoad) {
  expect(std::move(replay), false);
  atUnload_ = std::move(atLoad);
}

// The tally is dropped without finish, so onPlaybackEnd is not called. Clearing leaving_ keeps the
// next scene load from ending a run that is no longer there.
void RunRecorder::abandonPlayback() {
  expected_.reset();
  tally_ = RunTally();
  leaving_ = false;
}

// Must be taken before the dungeon is built, since building it may move the clocks and random
// streams the replay has to start from.
RunRecorder::Start RunRecorder::snapshot() const {
  Start s;
  s.clock = world_.time();
  s.accumulator = world_.stepAccumulator();
  s.play = world_.random().state();
  s.cosmetic = const_cast<qb::World&>(world_).cosmeticRandom().state();
  if (auto* in = world_.subsystem<qb::InputSystem>()) {
    s.held = in->heldKeys();
    s.device = deviceName(in->lastDevice());
  } else {
    s.device = "touch";
  }
  s.save = SaveData::encode(SaveData::LoadState());
  if (qb::Prefs* p = world_.prefs()) s.prefs = p->values();
  if (auto* ads = world_.subsystem<qb::HouseAds>()) {
    s.ads = ads->readiness();
    s.adsMode = adsName(ads->mode());
  }
  return s;
}

void RunRecorder::lateUpdate() {
  if (tally_.running()) tally_.watch(world_);
}

void RunRecorder::endFrame() {
  // A playback whose input has run out ends there, as its recording did.
  auto* in = world_.subsystem<qb::InputSystem>();
  // Finishes as "quit". If the recording ended in another way, the ended= figure differs and the
  // verdict says so.
  if (expected_ && tally_.running() && in && in->playingScript() && in->scriptEndFrame() &&
      world_.time().frameCount >= *in->scriptEndFrame())
    programEnding();
}

void RunRecorder::sceneUnloading() {
  from_ = world_.currentScene();
  if (atUnload_) {
    // Moved out and cleared before the call, so it runs once and may itself set a callback for a
    // later unload.
    auto fn = std::move(atUnload_);
    atUnload_ = nullptr;
    // A run being left for a playback is not a run that ended: it is dropped, not written.
    if (tally_.running()) {
      tally_ = RunTally();
      if (auto* in = world_.subsystem<qb::InputSystem>(); in && in->capturing()) in->endCapture();
      start_.reset();
    }
    fn();
    return;
  }
  const bool demo = AttractMode::Instance && AttractMode::Instance->demoRunning();
  // Taken at every departure from the hub, whatever scene comes next; sceneLoaded throws it away
  // unless that is the dungeon.
  if (from_ == kHubScene && !expected_ && !demo && !tally_.running()) atGate_ = snapshot();
  if (!tally_.running()) return;
  // The run's scene is still standing: its figures and checksum are taken now, and kept if the
  // scene that follows is not one of the run's.
  tally_.settle(world_);
  endChecksum_ = world_.sceneChecksum();
  leaving_ = true;
  const PlayerInterac* body = PlayerInterac::Instance;
  bool bossBeaten = false;
  // The boss is looked at before the player, so a run in which both have no health left ends as
  // "boss", not "death".
  if (from_ == kBossScene)
    for (const qb::Component* c : world_.allComponents())
      if (const auto* b = dynamic_cast<const boss*>(c)) bossBeaten = bossBeaten || b->currentHeath() <= 0.0f;
  if (bossBeaten) leavingEnd_ = "boss";
  else if (body && body->heath <= 0.0f) leavingEnd_ = "death";
  else leavingEnd_ = "left";
}

void RunRecorder::sceneLoaded(int index) {
  const bool runScene = index == kDungeonScene || index == kBossScene;
  // Stage to stage or stage to boss hall goes on with the same tally; any other scene ends the
  // run. The load happens before the frame's end adds to the frame count, hence the + 1 in the end
  // frame.
  if (leaving_) {
    leaving_ = false;
    if (runScene) tally_.newScene();
    else finish(leavingEnd_, world_.time().frameCount + 1);
  } else if (expected_ && !verdict_ && !tally_.running() && index == kDungeonScene) {
    // A load inside a frame is followed by that frame's own increment. Outside one it is added
    // here, once, so the script's frame numbers line up with the recording's.
    if (bumpAfterLoad_) ++world_.time().frameCount;
    bumpAfterLoad_ = false;
    // The recorded seed and start are used because both are part of the summary line that finish
    // compares as text.
    tally_.begin(world_, expected_->seed, expected_->started);
  } else if (atGate_ && index == kDungeonScene && from_ == kHubScene && !expected_) {
    start_ = std::move(atGate_);
    started_ = utcNow();
    // The run history's entry names the run: its seed and start, as its replay's file name.
    if (RunTracker* runs = RunTracker::instance.get(); runs && !runs->current().started.empty()) {
      seed_ = runs->current().seed;
      started_ = runs->current().started;
      // Brings the history's time to the form utcNow gives: 12:30:05 becomes 12-30-05.
      std::replace(started_.begin(), started_.end(), ':', '-');
    }
    tally_.begin(world_, seed_, started_);
    if (auto* in = world_.subsystem<qb::InputSystem>()) in->beginCapture();
  }
  // A snapshot is good only for the load right after it; kept longer, it would describe a state
  // the run did not start from.
  atGate_.reset();
}

// No scene is being unloaded here, so the last figures and the checksum are taken on the spot.
// Also reached from endFrame when a playback's input runs out.
void RunRecorder::programEnding() {
  if (!tally_.running()) return;
  tally_.settle(world_);
  endChecksum_ = world_.sceneChecksum();
  finish("quit", world_.time().frameCount);
}

// The caller must have settled the tally and set endChecksum_ while the run's scene still stood;
// by now another scene may be loaded. The tally is ended before its line is read, because end
// fills in the seconds and the ending.
void RunRecorder::finish(const std::string& ended, long long endFrame) {
  tally_.end(world_, ended);
  lastSummary_ = tally_.line();
  if (expected_) {
    if (lastSummary_ != expected_->summary)
      verdict_ =
          "the replay's result differs: it recorded \"" + expected_->summary + "\" and played \"" + lastSummary_ + "\"";
    else if (endChecksum_ != expected_->checksum)
      verdict_ = "the replay's result differs: the same figures, but the state checksum is " +
                 std::to_string(endChecksum_) + ", not the recorded " + std::to_string(expected_->checksum);
    else verdict_ = "";
    // Cleared before the callback, so the callback may set up another playback.
    expected_.reset();
    if (onPlaybackEnd) onPlaybackEnd(verdict_->empty());
    return;
  }
  auto* in = world_.subsystem<qb::InputSystem>();
  std::string input = in && in->capturing() ? in->endCapture() : std::string();
  // The capture is closed before this test, so it does not run on even when there is no start to
  // write a replay from.
  if (!start_) return;
  // The closing End line carries the frame at which endFrame stops a playback.
  input += qb::InputScript::formatLine(endFrame, qb::InputEvent{qb::InputEvent::Kind::End, "", {}});
  ReplayFile f;
  f.build = buildId();
  f.started = started_;
  f.seed = seed_;
  f.clock = start_->clock;
  f.accumulator = start_->accumulator;
  f.playRandom = start_->play;
  f.cosmeticRandom = start_->cosmetic;
  f.device = start_->device;
  f.held = start_->held;
  f.adsMode = start_->adsMode;
  f.adsInitialized = start_->ads.initialized;
  f.adsReadyAt = start_->ads.readyAt;
  f.adsReadyReported = start_->ads.readyReported;
  f.save = start_->save;
  f.prefs = start_->prefs;
  f.summary = lastSummary_;
  f.checksum = endChecksum_;
  f.input = std::move(input);
  start_.reset();
  std::error_code ec;
  // An error here is not looked at; a folder that could not be made shows up as the failed write
  // below.
  std::filesystem::create_directories(folderOf(dataDir_), ec);
  const std::string path = folderOf(dataDir_) + "/" + f.fileName();
  std::string err;
  if (!qb::writeFileAtomic(path, f.format(), &err)) {
    qb::log::error(path, ": the run's replay could not be written (", err, ")");
    return;
  }
  lastWritten_ = path;
  qb::log::info("replay written: ", path);
  // Reached only after a successful write, so a failed one costs no older replay. The new file
  // counts among the kKeep.
  prune(dataDir_, kKeep);
}

}  // namespace game
