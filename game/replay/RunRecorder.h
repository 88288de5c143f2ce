#pragma once
// Records every run: from the hub gate (the dungeon's first stage loading from the hub) to its
// end (a scene other than a stage or the boss hall loading: home after a game over, the hub
// after the boss; or the program ending mid-run). At the gate it keeps what the run starts
// from (clocks, random streams, held keys, the save and the preference keys, the ads' state)
// and captures the input from there; at the end it writes the replay to the data folder's
// "replays" folder, keeping the newest kKeep (and any file named by setReplaysToKeep).
//
// Playing a replay it compares instead: the run's end gives its summary line and checksum, and
// the verdict says whether they are the recorded ones.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Subsystem.h"
#include "engine/platform/AdService.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/RunTally.h"

namespace qb {
class World;
}

namespace game {

/// Names of replay files (in the "replays" folder) kept however old they are; the rest are kept
/// newest first up to RunRecorder::kKeep.
void setReplaysToKeep(std::vector<std::string> names);

class RunRecorder : public qb::Subsystem {
 public:
  /// Replays kept besides the ones named to keep.
  static constexpr int kKeep = 200;
  /// The recorder of the current world, or nullptr.
  static RunRecorder* current();

  /// Records the runs of `world` into `dataDir`/replays; `seed` is the play stream's seed.
  RunRecorder(qb::World& world, std::string dataDir, std::uint64_t seed);
  ~RunRecorder() override;
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  /// The seed the run in progress (or the next) is named by, when it is not the program's.
  void setRunSeed(std::uint64_t seed) { seed_ = seed; }
  /// Plays back: the run is the replay's, compared at its end and not written. `loadedNow`: the
  /// dungeon is loaded outside a frame (loadSceneNow), so the frame count the end of the gate's
  /// frame adds is added after it.
  void expect(ReplayFile replay, bool loadedNow);
  /// Plays back from the next scene load inside a running game: `atLoad` runs as the scene
  /// being left unloads (before the run's first scene is built), to put the run's start state in.
  void expectAtNextLoad(ReplayFile replay, std::function<void()> atLoad);
  /// Gives up a playback before its end (the player left it): nothing is compared.
  void abandonPlayback();
  /// Runs `fn` as the next scene load unloads the scene being left (before the next is built).
  void atNextUnload(std::function<void()> fn) { atUnload_ = std::move(fn); }
  /// Called once a played-back run ended, with whether it matched.
  std::function<void(bool same)> onPlaybackEnd;
  /// The playback's verdict: nothing before its end; "" when the run matched, else one line.
  const std::optional<std::string>& verdict() const { return verdict_; }
  /// The summary line of the last run that ended.
  const std::string& lastSummary() const { return lastSummary_; }
  /// The path of the last replay written ("" when none).
  const std::string& lastWritten() const { return lastWritten_; }
  bool inRun() const { return tally_.running(); }

  /// The program is ending: a run in progress ends as "quit".
  void programEnding();

  /// The replays folder of a data folder.
  static std::string folderOf(const std::string& dataDir);
  /// The replay files in a folder, oldest first (their names begin with the start time).
  static std::vector<std::string> listReplays(const std::string& dataDir);
  /// Removes all but the newest `keep` replay files and the ones named to keep.
  static void prune(const std::string& dataDir, int keep);

  void lateUpdate() override;
  void endFrame() override;
  void sceneUnloading() override;
  void sceneLoaded(int buildIndex) override;

 private:
  struct Start {
    qb::Time clock;
    double accumulator = 0.0;
    std::uint64_t play = 0, cosmetic = 0;
    std::vector<std::string> held;
    std::string device, save, adsMode = "house";
    std::map<std::string, int> prefs;
    qb::HouseAds::Readiness ads;
  };
  Start snapshot() const;
  void finish(const std::string& ended, long long endFrame);

  qb::World& world_;
  std::string dataDir_;
  std::uint64_t seed_;
  int from_ = -1;  // the scene being left
  std::optional<Start> atGate_;
  std::optional<Start> start_;
  std::string started_;
  RunTally tally_;
  std::uint64_t endChecksum_ = 0;
  bool leaving_ = false;  // a scene of the run is being unloaded; the end figures are taken
  std::string leavingEnd_;
  std::optional<ReplayFile> expected_;
  bool bumpAfterLoad_ = false;
  std::function<void()> atUnload_;
  std::optional<std::string> verdict_;
  std::string lastSummary_, lastWritten_;
};

}  // namespace game
