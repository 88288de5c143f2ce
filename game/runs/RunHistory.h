#pragma once
// The run history: every run from the hub gate (or a daily's start) to home, death or the boss's
// defeat, kept in "runs.json" in the data folder beside the save. The file also remembers how
// many daily attempts each day has had (the first is the scored one) and the carried weapons a
// daily run put aside. Written whole and atomically; bounded to the last kMaxKept runs plus the
// best of each kind; read strictly (sizes, counts, ranges), a damaged file set aside as
// "runs.json.bad" and never written over.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace game {

/// How a run ended.
enum class RunEnd {
  Home,   ///< the game over's home button: the player gave up after a death
  Death,  ///< the death that came with the continue already used
  Boss,   ///< the boss was beaten
  Quit,   ///< the run was left another way (the game closed, the title reached mid-run)
};

/// One run's figures. Times are game seconds (pauses left out).
struct RunEntry {
  std::string started;               ///< UTC start, ISO seconds ("2027-01-05T06:03:09Z")
  std::uint64_t seed = 0;            ///< the run's seed (`--seed` plays it again; a daily's comes from its day)
  bool daily = false;                ///< a daily run
  std::string date;                  ///< a daily's day, YYYY-MM-DD ("" otherwise)
  bool scored = false;               ///< a daily's scored attempt (the day's first, no development keys)
  std::vector<std::string> devKeys;  ///< development keys used ("Q", "R", "F", "T"), in the order first used
  int furthestStage = 0;             ///< 1 to 7, 8 for the boss
  double seconds = 0.0;              ///< time played
  std::vector<std::pair<int, double>> stageSeconds;  ///< each stage entered and the seconds spent in it
  std::map<std::string, int> kills;                  ///< kills by kind ("skeleton", "ant", ...)
  int dreamsCollected = 0;
  int dreamsBanked = 0;
  int continuesVideo = 0;               ///< continues taken by watching a video
  int continuesDreams = 0;              ///< continues paid with 50 dreams
  int upgrades = 0;                     ///< upgrades bought in the dungeon
  std::array<int, 3> weapons{0, 0, 0};  ///< weapons carried at the end (0: empty slot)
  RunEnd ended = RunEnd::Quit;

  /// All kills.
  int totalKills() const;
  /// Counts for the bests: no development key was used.
  bool fair() const { return devKeys.empty(); }
  /// The order of the bests: the boss beaten first, then the furthest stage, a beaten boss in
  /// less time, more kills, more dreams, less time.
  static bool better(const RunEntry& a, const RunEntry& b);
  /// One readable line ("2027-01-05 06:03 daily stage 5 12:31 kills 34 seed 123 death").
  std::string line() const;
  /// The replay file's name under the data folder: "replays/<started, ':' as '-'>-<seed>.qbreplay".
  std::string replayFile() const;
  friend bool operator==(const RunEntry&, const RunEntry&) = default;
};

/// The words of a RunEnd ("home", "death", "boss", "quit").
const char* runEndName(RunEnd e);
/// "m:ss" (or "h:mm:ss") of a number of seconds, whole seconds.
std::string clockText(double seconds);

class RunHistory {
 public:
  /// Runs kept besides the bests.
  static constexpr std::size_t kMaxKept = 200;
  /// Largest history file read, bytes.
  static constexpr std::size_t kMaxBytes = 4u << 20;
  /// Most runs a file may hold.
  static constexpr std::size_t kMaxRuns = 5000;
  /// Most days whose daily attempts are remembered (the oldest go first).
  static constexpr std::size_t kMaxDays = 1000;

  /// Runs, oldest first.
  std::vector<RunEntry> runs;
  /// Daily attempts started per day.
  std::map<std::string, int> dailyAttempts;
  /// The carried weapons a daily run put aside, to give back when it ends.
  std::optional<std::array<int, 3>> stash;
  /// The run being played (kept so a run cut short by a kill is not lost: the next load files it
  /// as quit).
  std::optional<RunEntry> open;

  /// The best fair run, if any.
  const RunEntry* best() const;
  /// The best scored daily of each day, newest day first.
  std::vector<const RunEntry*> bestDailies() const;
  /// The last `n` runs, newest first.
  std::vector<const RunEntry*> last(std::size_t n) const;

  /// Adds a finished run and drops the oldest beyond kMaxKept that are not a best.
  void add(RunEntry entry);
  /// Drops runs beyond kMaxKept (oldest first) that are no best, and days beyond kMaxDays.
  void prune();

  /// The file as text (JSON).
  std::string encode() const;
  /// The history in `text`, or nothing and `problem` says what is wrong (the first problem).
  static std::optional<RunHistory> decode(const std::string& text, std::string* problem);
  /// The JSON of one entry (the `runs --json` lines use it too).
  static std::string entryJson(const RunEntry& e);

  /// Path of the history file in `dataDir`.
  static std::string path(const std::string& dataDir);
  /// Where a damaged history is set aside.
  static std::string badPath(const std::string& dataDir);

  /// Reads the history of `dataDir`. No file: an empty history. A damaged file is set aside as
  /// runs.json.bad (never written over), `notice` gets a sentence for the player and an empty
  /// history is returned; a file that cannot be read (or set aside) is left in place, `notice`
  /// says so too and `writable` turns false: that file must not be written over.
  static RunHistory load(const std::string& dataDir, std::string* notice, bool* writable = nullptr);
  /// Reads without moving anything (the `runs` command): nothing when damaged, `problem` says why.
  static std::optional<RunHistory> peek(const std::string& dataDir, std::string* problem);
  /// Replaces the file atomically; false and `error` when it could not be written.
  bool save(const std::string& dataDir, std::string* error) const;
};

}  // namespace game
