#pragma once
// Follows every run from the hub gate (or a daily's start) to home, death or the boss's defeat and
// files it in the run history (RunHistory). It lives on one object that survives scene loads.
//
// It also seeds the runs: a run begun at the hub gate, and every daily run, starts each stage's
// play stream from the run's seed and the stage (DailySeed.h), so `--seed N` (the run seed shown
// on the pause screen and after the run) plays the same dungeon again, and a day's daily is the
// same for everyone. A run's first seed is the session's own; later runs of a session take seeds
// of their own. The tracker reads the game's state only; the seeding at stage loads is the one
// thing it changes in the simulation.
//
// The development keys (Q, R, F, T) stay active; a run in which one was used is marked so and is
// never a daily's scored attempt nor a best.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Subsystem.h"
#include "engine/core/World.h"
#include "game/runs/RunHistory.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class RunTracker : public qb::Component, public qb::Subsystem {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The session's tracker, set at creation.
  static inline qb::SingleInstance<RunTracker> instance;

  /// How long the line after a run stays up, seconds of real time.
  float endLineSeconds = 10.0f;
  /// Game seconds between writes of the run being played (a run cut short by a kill keeps its
  /// figures up to the last one).
  float checkpointSeconds = 20.0f;

  /// The seed the session was started with (--seed, or the clock's): the first run's seed.
  void setSessionSeed(std::uint64_t seed) { sessionSeed_ = seed; }
  /// Starts the daily run of `date` (YYYY-MM-DD, UTC) now: the carried weapons are put aside, the
  /// run takes the day's starter weapon alone and the dungeon's first stage loads.
  void startDaily(const std::string& date);
  /// The title's DAILY button: today's daily run.
  void StartDaily();
  /// Pins the day the DAILY button takes (YYYY-MM-DD; "" is the clock's today): a replay of a
  /// session plays on the day it was recorded.
  void setToday(const std::string& date) { today_ = date; }

  // What the game's components report.
  /// An enemy died of the character's blows (not a skeleton crumbling by itself).
  void enemyKilled(const qb::Component& enemy);
  /// The character collected a dream in a run.
  void dreamCollected();
  /// An upgrade was bought in the dungeon.
  void upgradeBought();
  /// The boss fell.
  void bossBeaten();
  /// The game over settles the run: Death (the continue already used) or Home (the home button).
  void runEnding(RunEnd how);

  /// A run is being played.
  bool inRun() const { return inRun_; }
  /// The run being played (its figures so far).
  const RunEntry& current() const { return cur_; }
  /// Game seconds of the run being played.
  double runSeconds() const;
  /// The last run that ended this session, if any.
  const std::optional<RunEntry>& lastEnded() const { return lastEnded_; }
  /// The history as kept (the RECORDS screen reads it).
  const RunHistory& history() const { return history_; }
  /// What went wrong with the history file at launch, for the player; "" when nothing did.
  /// Kept in the "runsNotice" preference until read, so quitting first does not lose it.
  const std::string& notice() const { return notice_; }
  /// The player has read the notice: it is not shown again.
  void acknowledgeNotice();
  /// The seed to show for the run being played, or else the last run's (0 when none).
  std::uint64_t shownSeed() const;
  /// Whether the run timer shows (the "runTimer" preference).
  static bool timerShown();

  /// The app is stopping: a run being played is filed as left, the put-aside weapons go back.
  void stop();
  /// A replay of a run of `seed` plays (nothing: none does): its stages are seeded as the run's
  /// were, and nothing of it goes into the history.
  void playingReplay(std::optional<std::uint64_t> seed) { replaySeed_ = seed; }

  void awake() override;
  void update() override;
  void onGui() override;
  void onDestroy() override;
  void sceneStarting(int buildIndex) override;
  void sceneLoaded(int buildIndex) override;

 private:
  std::optional<std::uint64_t> replaySeed_;
  void beginRun(bool throughGate);
  void openStage(int stage);
  void closeStage();
  void endRun(RunEnd how);
  void restoreStash();
  void write();
  bool demoPlaying() const;

  RunHistory history_;
  bool writable_ = true;
  std::string notice_;
  std::uint64_t sessionSeed_ = 1;
  std::string today_;
  int gateRuns_ = 0;
  bool inRun_ = false;
  bool staged_ = false;
  bool bossBeaten_ = false;
  std::optional<RunEnd> ending_;
  std::optional<std::string> dailyDate_;  // the next run is this day's daily
  bool restoreAfterLoad_ = false;
  RunEntry cur_;
  double runStart_ = 0.0, stageStart_ = 0.0, lastWrite_ = 0.0;
  int stage_ = 0;
  int bankAtStart_ = 0;
  int rewardSeen_ = 0;
  int lastScene_ = -1;
  std::optional<RunEntry> lastEnded_;
  double endLineUntil_ = -1.0;
};

}  // namespace game
