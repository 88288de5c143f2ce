#pragma once
// The one line an autoplay run prints at its end: space-separated key=value pairs in a fixed
// order, values whole numbers except seconds= (one decimal) and stuck= (a place, no spaces):
//   seed= seconds= furthest_stage= stages_cleared= deaths= continues= kills= kills_<kind>=...
//   dreams_collected= dreams_banked= weapons_taken= upgrades= scene_loads= longest_stall=
//   errors= stuck=
// furthest_stage is 0 before the dungeon, 1 to 7 for its stages and 8 for the boss; kills_<kind>
// is one pair per enemy kind met, by name order; stuck is "none" or where progress stopped.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace game {

struct AutoplaySummary {
  std::uint64_t seed = 0;
  double seconds = 0.0;  ///< game seconds played
  int furthestStage = 0;
  int stagesCleared = 0;
  int deaths = 0;
  int continues = 0;
  std::map<std::string, int> kills;  ///< by enemy kind
  int dreamsCollected = 0;
  int dreamsBanked = 0;
  int weaponsTaken = 0;
  int upgrades = 0;
  int sceneLoads = 0;
  int longestStall = 0;  ///< whole seconds without progress
  int errors = 0;        ///< error lines logged
  std::string stuck = "none";

  int totalKills() const;
  /// The summary line (no newline).
  std::string format() const;
  /// Reads a line written by format(); nothing when a key is missing or a value is malformed.
  static std::optional<AutoplaySummary> parse(std::string_view line);
  bool operator==(const AutoplaySummary&) const = default;
};

}  // namespace game
