/*
 * Turns scene changes into runs: sceneStarting begins a run at a dungeon or boss scene, changes
 * stage between such scenes and ends the run at any other. In between, update and the report
 * methods fill cur_, and write copies it into history_.open, which awake files as left if the
 * process died before endRun. A daily goes through startDaily, which puts the weapons in
 * history_.stash and sets dailyDate_ for beginRun; sceneLoaded, stop or the next awake gives them
 * back. Run and stage times use world().now(), while the line after a run uses uiTime.
 */
#include "game/runs/RunTracker.h"

#include <algorithm>
#include <cstring>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/AdService.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiCanvas.h"
#include "game/autoplay/AttractMode.h"
#include "game/hud/ContinueState.h"
#include "game/hud/UI_Inventory.h"
#include "game/runs/DailySeed.h"
#include "game/settings/SaveData.h"

namespace game {

namespace {

// Scene build indices. The boss scene has no stage number of its own in the preferences, so it
// counts as stage 8 for seeds, times and the furthest stage.
constexpr int kHub = 4, kDungeon = 5, kBoss = 6;
constexpr int kBossStage = 8;
constexpr const char* kDevKeys[] = {"Q", "R", "F", "T"};
// Font pixels from one character to the next and from one line to the next.
constexpr float kGlyphAdvance = 6.0f, kLineHeight = 11.0f;

// The kinds of enemy by class, in the words of the history and the autoplay summary.
std::string kindOf(const qb::Component& c) {
  static const std::pair<const char*, const char*> kKinds[] = {
      {"skeleton_AI", "skeleton"},  {"Skeleton_cloth_AI", "skeleton"},
      {"piranhaplant_AI", "plant"}, {"Ant_AI", "ant"},
      {"Witch_AI", "witch"},        {"EnemyAI_LightBulb", "bulb"},
      {"GreenGuy_AI", "green_guy"}, {"ghost_AI", "ghost"},
      {"ghostHalo_AI", "ghost"},    {"boss", "boss"}};
  const std::string& name = c.className();
  for (const auto& [cls, kind] : kKinds)
    if (name == cls) return kind;
  // A class not in the table is named by its letters alone, in lower case: ch | 0x20 turns 'A'
  // (0x41) into 'a' (0x61), so "Foo_AI2" becomes "fooai". A name without letters becomes "other",
  // and the result is cut at 32 characters.
  std::string k;
  for (char ch : name)
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) k += static_cast<char>(ch | 0x20);
  return k.empty() ? "other" : k.substr(0, 32);
}

std::string setAsideNotice() {
  return "Your run history could not be read; it was set aside as runs.json.bad and a new one begun.";
}

int uiScale(qb::World& world) {
  // Without a canvas the scale is 2; with one it is at least 1, so text sizes never become zero.
  const qb::UiCanvas* canvas = world.findObjectOfType<qb::UiCanvas>();
  return canvas ? std::max(1, canvas->scale()) : 2;
}

}  // namespace

void RunTracker::awake() {
  instance.set(this);
  world().addSubsystem(this);
  const std::string dir = qb::persistentDataPath();
  // With no data folder the tracker still follows runs in memory, but write() saves nothing.
  if (dir.empty()) {
    writable_ = false;
    return;
  }
  history_ = RunHistory::load(dir, &notice_, &writable_);
  // A notice raised while the history is still writable is remembered in the preference. If the
  // next load is clean but the preference is still 1, the player has not acknowledged it, so the
  // words are built again.
  if (!notice_.empty() && writable_) prefkeys::set(prefkeys::kRunsNotice, 1);
  else if (notice_.empty() && prefkeys::get(prefkeys::kRunsNotice) == 1) notice_ = setAsideNotice();
  // A run cut short by a kill is filed as left; weapons a daily put aside go back.
  bool changed = false;
  // endRun clears the open entry before it saves, so one found here belongs to a run that never
  // reached its end.
  if (history_.open) {
    RunEntry e = *history_.open;
    e.ended = RunEnd::Quit;
    // The same rule as in endRun: a daily played with development keys loses its scored mark.
    if (e.daily && !e.fair()) e.scored = false;
    history_.open.reset();
    history_.add(std::move(e));
    changed = true;
  }
  if (history_.stash) {
    restoreStash();
    changed = true;
  }
  // One write covers both repairs, and a launch with nothing to repair leaves the file alone.
  if (changed) write();
}

void RunTracker::acknowledgeNotice() {
  notice_.clear();
  if (prefkeys::get(prefkeys::kRunsNotice) != 0) prefkeys::set(prefkeys::kRunsNotice, 0);
}

// Pairs with addSubsystem in awake, so the world keeps no pointer to a destroyed tracker.
void RunTracker::onDestroy() { world().removeSubsystem(this); }

bool RunTracker::demoPlaying() const { return AttractMode::Instance && AttractMode::Instance->demoRunning(); }

bool RunTracker::timerShown() { return prefkeys::get(prefkeys::kRunTimer) == 1; }

double RunTracker::runSeconds() const { return inRun_ ? world().now() - runStart_ : 0.0; }

std::uint64_t RunTracker::shownSeed() const {
  if (inRun_) return cur_.seed;
  return lastEnded_ ? lastEnded_->seed : 0;
}

void RunTracker::StartDaily() { startDaily(today_.empty() ? todayUtc() : today_); }

void RunTracker::startDaily(const std::string& date) {
  // A daily cannot replace a run in progress, whose entry and weapons would be mixed with the new
  // one.
  if (inRun_ || demoPlaying()) return;
  MyPlayerData data = SaveData::LoadState();
  // The carried weapons wait in the history file until the daily ends; the run starts with the
  // day's starter weapon alone, so every attempt is played with the same arms.
  if (!history_.stash) history_.stash = data.MyItemSlot;
  data.MyItemSlot = {dailyStarterWeapon(dailySeed(date)), 0, 0};
  data.tempNumberOfDream(0);
  SaveData::SaveState(data);
  settleOutstandingContinue(true);
  prefkeys::set(prefkeys::kStage, 1);
  // Must be set before the dungeon scene starts: beginRun tells a daily from an ordinary run by
  // this date alone.
  dailyDate_ = date;
  write();
  world().loadScene(kDungeon);
}

void RunTracker::enemyKilled(const qb::Component& enemy) {
  if (inRun_) ++cur_.kills[kindOf(enemy)];
}
void RunTracker::dreamCollected() {
  if (inRun_) ++cur_.dreamsCollected;
}
void RunTracker::upgradeBought() {
  if (inRun_) ++cur_.upgrades;
}
void RunTracker::bossBeaten() {
  // The flag makes a repeated report count once, and later has the run filed as Boss whatever
  // ending_ holds.
  if (!inRun_ || bossBeaten_) return;
  bossBeaten_ = true;
  ++cur_.kills["boss"];
}
void RunTracker::runEnding(RunEnd how) {
  // The first reason given stays. It is only noted here; the run goes on until a scene other than
  // the dungeon or boss starts.
  if (inRun_ && !ending_) ending_ = how;
}

void RunTracker::update() {
  if (!inRun_) return;
  // Each key is listed once a run, so holding Q for many frames adds one entry and one log line.
  for (const char* k : kDevKeys)
    if ((qb::input::held(k) || qb::input::pressed(k)) &&
        std::find(cur_.devKeys.begin(), cur_.devKeys.end(), k) == cur_.devKeys.end()) {
      cur_.devKeys.emplace_back(k);
      qb::log::info("run: development key ", k, " used; the run is marked and counts for no record");
    }
  // A continue is taken when the outstanding-continue key leaves 0.
  const int reward = prefkeys::get(prefkeys::kReward);
  // Only a step away from none counts; a change straight from one kind to the other adds nothing.
  // beginRun sets rewardSeen_ to the value then stored, so a continue already outstanding is not
  // counted for the new run.
  if (reward != rewardSeen_ && rewardSeen_ == prefkeys::kRewardNone) {
    if (reward == prefkeys::kRewardVideo) ++cur_.continuesVideo;
    if (reward == prefkeys::kRewardDreams) ++cur_.continuesDreams;
  }
  rewardSeen_ = reward;
  // With no inventory in the scene the entry keeps the weapons last seen. An empty slot is 0, and
  // ids are held within 0 to 48.
  if (const UI_Inventory* inv = UI_Inventory::instance.get())
    for (std::size_t k = 0; k < cur_.weapons.size() && k < inv->item.size(); ++k)
      cur_.weapons[k] = inv->item[k] ? std::clamp(inv->item[k]->ItemID, 0, 48) : 0;
  // lastWrite_ is reset by every write, so a stage change also puts off the next checkpoint. The
  // current stage's time is brought up to date first, because write() refreshes only the run's
  // total.
  if (world().now() - lastWrite_ >= static_cast<double>(checkpointSeconds)) {
    if (!cur_.stageSeconds.empty()) cur_.stageSeconds.back().second = world().now() - stageStart_;
    write();
  }
}

void RunTracker::sceneStarting(int index) {
  // The previous scene is recorded even during demos and replays, so that the gate test below
  // compares with the scene really left.
  const int before = lastScene_;
  lastScene_ = index;
  if (demoPlaying()) return;
  const bool runScene = index == kDungeon || index == kBoss;
  // A replay only has its stages seeded: no run begins, so nothing is counted or filed.
  if (replaySeed_) {
    if (runScene) world().seed(stageSeed(*replaySeed_, index == kBoss ? kBossStage : prefkeys::stageNumber()));
    return;
  }
  if (runScene) {
    const int stage = index == kBoss ? kBossStage : prefkeys::stageNumber();
    // Leaving the hub (4) for the dungeon (5) begins a run through the gate; 5 to 5 closes one
    // stage and opens the next; 5 to 6 opens stage 8; 6 to 4 ends the run. beginRun must come
    // before openStage, since it replaces cur_ and the stage list in it.
    if (!inRun_) beginRun(before == kHub);
    else closeStage();
    openStage(stage);
    // Each stage from the run's seed and its number: the same stage however the last was played.
    if (staged_) world().seed(stageSeed(cur_.seed, stage));
    write();
  } else if (inRun_) {
    // A beaten boss outranks the reported ending, and a run left without a report is filed as
    // Quit.
    endRun(bossBeaten_ ? RunEnd::Boss : ending_.value_or(RunEnd::Quit));
  }
}

void RunTracker::sceneLoaded(int /*index*/) {
  // The hub empties the slots as it starts; weapons a daily put aside come back after it.
  if (!restoreAfterLoad_) return;
  // Cleared first, so the weapons are given back once and not at every later load.
  restoreAfterLoad_ = false;
  restoreStash();
  write();
  if (UI_Inventory* inv = UI_Inventory::instance.get()) inv->RefreshUi();
}

void RunTracker::beginRun(bool throughGate) {
  cur_ = RunEntry();
  cur_.started = nowUtcStamp();
  if (dailyDate_) {
    cur_.daily = true;
    cur_.date = *dailyDate_;
    cur_.seed = dailySeed(cur_.date);
    int& attempts = history_.dailyAttempts[cur_.date];
    // The attempt is counted at the start, not at the end. On a new date the count is 0, so this
    // run is scored and the count becomes 1; the next attempt that day finds 1 and is practice,
    // even if the first was abandoned.
    cur_.scored = attempts == 0;
    ++attempts;
    staged_ = true;
    // Used up here, so that the next run from the gate is an ordinary one.
    dailyDate_.reset();
  } else {
    // The first ordinary run takes sessionSeed_ itself, the second laterRunSeed(sessionSeed_, 1),
    // and so on. Dailies do not advance gateRuns_, so playing one leaves the seeds of later runs
    // as they were.
    cur_.seed = gateRuns_ == 0 ? sessionSeed_ : laterRunSeed(sessionSeed_, gateRuns_);
    // A run entered from a scene other than the hub is followed and filed, but sceneStarting does
    // not reseed its stages.
    staged_ = throughGate;
    ++gateRuns_;
  }
  inRun_ = true;
  bossBeaten_ = false;
  ending_.reset();
  runStart_ = world().now();
  // Kept so that endRun can work out the dreams banked during the run.
  bankAtStart_ = SaveData::LoadState().numberOfdream();
  rewardSeen_ = prefkeys::get(prefkeys::kReward);
  qb::log::info("run: begins, seed ", cur_.seed, cur_.daily ? " (daily " + cur_.date + ")" : std::string());
}

void RunTracker::openStage(int stage) {
  stage_ = stage;
  stageStart_ = world().now();
  cur_.furthestStage = std::max(cur_.furthestStage, stage);
  // The time starts at 0 and is filled in by a checkpoint or closeStage. The list stops at 64
  // entries, which bounds the size of a stored run.
  if (cur_.stageSeconds.size() < 64) cur_.stageSeconds.emplace_back(stage, 0.0);
}

void RunTracker::closeStage() {
  if (!cur_.stageSeconds.empty()) cur_.stageSeconds.back().second = world().now() - stageStart_;
  cur_.seconds = world().now() - runStart_;
}

void RunTracker::endRun(RunEnd how) {
  closeStage();
  cur_.ended = how;
  // A bank of 30 at the start and 42 now gives 12; if spending brought it down to 25, the result
  // is 0 and not -5.
  cur_.dreamsBanked = std::max(0, SaveData::LoadState().numberOfdream() - bankAtStart_);
  if (!cur_.fair()) cur_.scored = false;
  // Must be cleared before write() below, which would otherwise copy the finished run back into
  // history_.open, and the next launch would file it a second time.
  inRun_ = false;
  staged_ = false;
  history_.open.reset();
  history_.add(cur_);
  lastEnded_ = cur_;
  endLineUntil_ = world().time().uiTime + endLineSeconds;
  qb::log::info("run: ", cur_.line(), " ", runEndName(how));
  // The weapons are not given back yet, only marked for sceneLoaded, because the scene now
  // starting may still empty the slots.
  if (cur_.daily && history_.stash) restoreAfterLoad_ = true;
  write();
}

void RunTracker::restoreStash() {
  if (!history_.stash) return;
  MyPlayerData data = SaveData::LoadState();
  // Only filled stash slots overwrite the save: a stash of 3, 0, 7 over slots 5, 2, 0 gives 3, 2,
  // 7.
  for (std::size_t k = 0; k < data.MyItemSlot.size(); ++k)
    if ((*history_.stash)[k] != 0) data.MyItemSlot[k] = (*history_.stash)[k];
  // The save receives the weapons before the stash is dropped and the history written. A kill
  // between the two leaves the stash on file to be applied again, not lost.
  SaveData::SaveState(data);
  history_.stash.reset();
}

void RunTracker::stop() {
  if (inRun_) endRun(bossBeaten_ ? RunEnd::Boss : RunEnd::Quit);
  // No scene load follows to finish the restore that endRun may just have marked, so it is done
  // here. The stash test also covers a daily whose first scene never started.
  if (restoreAfterLoad_ || history_.stash) {
    restoreAfterLoad_ = false;
    restoreStash();
    write();
  }
}

void RunTracker::write() {
  // Noted even when nothing can be saved, so a failing write is tried again after
  // checkpointSeconds and not on every frame.
  lastWrite_ = world().now();
  if (inRun_) {
    cur_.seconds = world().now() - runStart_;
    // The open entry follows the run in memory too, whether or not the file can be written.
    history_.open = cur_;
  }
  const std::string dir = qb::persistentDataPath();
  if (!writable_ || dir.empty() || demoPlaying()) return;
  std::string error;
  if (!history_.save(dir, &error)) qb::log::error("run history ", RunHistory::path(dir), " not written: ", error);
}

void RunTracker::onGui() {
  qb::RenderSystem* render = world().subsystem<qb::RenderSystem>();
  if (!render || demoPlaying()) return;
  const qb::Vec2 screen = render->screenSize();
  const int px = uiScale(world());
  const float fpx = static_cast<float>(px);
  qb::GuiStyle style;
  style.pixelScale = px;
  if (inRun_ && timerShown()) {
    // Under the health bar, clear of the dream count, the stage title and the slots.
    style.color = qb::Color(1.0f, 0.96f, 0.86f, 1.0f);
    const qb::ScreenRect safe = render->safeArea();
    qb::gui::label(qb::ScreenRect{safe.x + 10.0f * fpx, safe.y + 22.0f * fpx, 80.0f * fpx, kLineHeight * fpx},
                   clockText(runSeconds()), style);
  }
  // After the run, in the hub: not over a video, and its seconds wait for the video's end.
  const qb::HouseAds* ads = world().subsystem<qb::HouseAds>();
  const bool video = ads && ads->showing();
  if (video && endLineUntil_ > 0.0) endLineUntil_ += static_cast<double>(world().time().unscaledDeltaTime);
  if (!inRun_ && !video && lastEnded_ && world().time().uiTime < endLineUntil_ && world().currentScene() == kHub) {
    const RunEntry& e = *lastEnded_;
    const std::string head = std::string(e.ended == RunEnd::Boss ? "THE BOSS IS BEATEN" : "RUN OVER") + "  " +
                             (e.furthestStage >= kBossStage ? "BOSS" : "STAGE " + std::to_string(e.furthestStage)) +
                             "  " + clockText(e.seconds);
    const std::string seed = "SEED " + std::to_string(e.seed) +
                             (e.daily ? "  DAILY " + e.date + (e.scored ? " SCORED" : " PRACTICE") : "") +
                             (e.fair() ? "" : "  DEV KEYS");
    int s = px;
    // Both lines share one scale, lowered until the longer fits in 95% of the width. With 50
    // characters, 300 font pixels, on a screen 800 wide, scale 3 needs 900 and is too wide for
    // 760, so 2 is used; 1 is the floor.
    const float widest = static_cast<float>(std::max(head.size(), seed.size())) * kGlyphAdvance;
    while (s > 1 && widest * static_cast<float>(s) > 0.95f * screen.x) --s;
    style.pixelScale = s;
    style.align = qb::TextAlign::Center;
    const float fs = static_cast<float>(s);
    // Under the hints' line (first steps, messages), with a shadow to read over a bright sky.
    const float y = 54.0f * fpx;
    // The dark pass comes first, shifted right and down by one font pixel, so the bright text of
    // the second pass lies over it.
    for (int pass = 0; pass < 2; ++pass) {
      const float d = pass == 0 ? fs : 0.0f;
      style.color = pass == 0 ? qb::Color(0.08f, 0.05f, 0.12f, 0.9f) : qb::Color(1.0f, 0.85f, 0.55f, 1.0f);
      qb::gui::label(qb::ScreenRect{d, y + d, screen.x, kLineHeight * fs}, head, style);
      qb::gui::label(qb::ScreenRect{d, y + d + kLineHeight * fs, screen.x, kLineHeight * fs}, seed, style);
    }
  }
}

void RunTracker::registerClass(qb::ComponentRegistry& registry) {
  registry.add<RunTracker>("RunTracker")
      .field("endLineSeconds", &RunTracker::endLineSeconds)
      .field("checkpointSeconds", &RunTracker::checkpointSeconds)
      .op("StartDaily", &RunTracker::StartDaily);
}

}  // namespace game
