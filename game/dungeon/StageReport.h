#pragma once
// What an assembled stage holds, as the stage inspector prints it: the budget drawn, rooms
// registered and standing, joint, closed and mended rooms, the furnishings with their rooms,
// monsters by template index, openings to nowhere and rooms the character cannot reach.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/dungeon/StageLayout.h"

namespace qb {
class EngineHost;
class World;
}  // namespace qb

namespace game {

struct StageReport {
  int stage = 0;
  std::uint64_t seed = 0;
  int budget = 0, minRooms = 0, maxRooms = 0;
  int registered = 0, standing = 0, removed = 0;
  int joint = 0, closed = 0, mended = 0;
  std::vector<int> gates, chests;  ///< Rooms indices
  int clow = -1;
  std::map<int, int> monsters;  ///< template index -> monsters created
  int emptySpawns = 0;
  int openOpenings = 0, blindOpenings = 0, unreachable = 0, overlaps = 0;
  /// Furnishings that stand on no floor (left in the air) or inside stone.
  int unsettled = 0;
  std::vector<std::string> unsettledWhat;  ///< "chest in room 8 at (x, y)"
  bool doorCheckDone = false;
  StageLayout layout;

  /// The stage as read from the world's generator; an empty report without one.
  static StageReport of(qb::World& world);
  /// Plain text, a line per topic.
  std::string text() const;
  /// One JSON object.
  std::string json() const;
};

/// Counts over many assembled stages, for checking rooms on thousands of seeds.
struct SweepSummary {
  int stages = 0, budgetMin = 1 << 30, budgetMax = -1;
  long rooms = 0;
  int withOpen = 0, withUnreachable = 0, withOverlaps = 0, withUnsettled = 0, wrongGates = 0, wrongChests = 0;
  int withMended = 0;
  long open = 0, unreachable = 0, overlaps = 0, mended = 0;
  void add(const StageReport& r);
  std::string text(int stage, std::uint64_t firstSeed) const;
};

/// Assembles stage `stage` (1 to 7) with `seed` in a headless host exactly as the game does (the
/// dungeon scene, "stage" in the host's preference store), running until the door check is
/// over, without drawing (the host's render module is left drawing on demand). `mend` false switches the door check's
/// closing of open openings off.
StageReport assembleStage(qb::EngineHost& host, int stage, std::uint64_t seed, bool mend = true);

/// Draws the stage map: rooms on their grid with their openings, the entry room, mended rooms,
/// openings to nowhere, unreachable rooms, gates, chests, the clow and monsters.
bool drawStageMap(const StageReport& report, qb::World& world, const std::string& path, std::string* error);

}  // namespace game
