#pragma once
// The grid view of an assembled stage: which standing room holds which cell, which openings
// lead into empty cells, which rooms overlap, and which rooms the character can reach from the
// entry room through matching openings. Used by the door check, the stage inspector and tests.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace qb {
class GameObject;
}

namespace game {

class Dungeon1_Template;

/// Open sides of a room, as bits.
enum RoomSide : unsigned { SideB = 1u, SideT = 2u, SideL = 4u, SideR = 8u };

/// The sides named in a map's "openings" property ("BL", "LR" ...); unknown letters are ignored.
unsigned parseOpenings(const std::string& letters);
/// "BTLR" order letters of a side set.
std::string openingLetters(unsigned sides);
/// The side facing `side` (B <-> T, L <-> R).
unsigned oppositeSide(unsigned side);
/// Cell step of a side: B (0,-1), T (0,1), L (-1,0), R (1,0).
std::pair<int, int> sideStep(unsigned side);
/// The open sides of a room object (its map's "openings"); 0 when it has no map.
unsigned roomOpenings(const qb::GameObject& room);
/// The map file a room was built from ("" when none).
std::string roomMapPath(const qb::GameObject& room);

struct StageLayout {
  struct Cell {
    int x = 0, y = 0;
    bool operator<(const Cell& o) const { return x != o.x ? x < o.x : y < o.y; }
    bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
  };
  struct Room {
    int index = -1;  ///< into Rooms
    Cell cell;
    unsigned openings = 0;
    std::string map;
    qb::Vec2 position{0.0f};
    bool reachable = false;
  };
  struct Opening {
    int room = -1;  ///< index into rooms (the standing list below)
    unsigned side = 0;
    Cell into;  ///< the empty cell it leads into
  };
  /// Standing rooms, in registration order.
  std::vector<Room> rooms;
  /// Registered rooms that were removed.
  int removed = 0;
  /// Cells held by more than one standing room.
  int overlaps = 0;
  /// Openings into empty cells (the character could leave the world there).
  std::vector<Opening> open;
  /// Openings facing a neighbour that has no opening back (a wall).
  int blind = 0;
  /// Standing rooms not reachable from the entry room.
  int unreachable = 0;

  /// Reads the generator's rooms on its grid.
  static StageLayout of(const Dungeon1_Template& gen);
  /// Index into rooms of the standing room of a Rooms index; -1 when it was removed.
  int standingIndexOf(int roomsIndex) const;
};

}  // namespace game
