#pragma once
// The crossing check of a room template: on the room's tile grid, with the character's moves
// (walk, fall, a jump of two tiles up and three across, a dodge of four across, dropping
// through one-way ledges when allowed), every opening must be reachable from every other, no spot the
// character can reach may trap it, and the furnishing spot below the room's centre must stand
// on a floor the character can reach.
//
// The character's measured moves at our scale: a jump 0.98 units high (2.45 tiles of 0.4), a
// dodge 1.8 units long (4.5 tiles); the check uses whole tiles below both. The body is two
// tiles tall (0.45 units). Openings sit where the room layouts put them: left and right in the
// three rows above the floor row, top and bottom in the middle four columns.
#include <string>
#include <vector>

namespace qb {
struct TiledMapData;
}

namespace game {

struct RoomGrid {
  /// One-way cells are passable from below and stood on; a ledge can also be dropped through
  /// (stick held down), a plate (the bottom opening's) cannot.
  enum Cell : char { Air = '.', Solid = '#', OneWay = '=', Plate = '_' };
  int width = 0, height = 0;
  std::vector<char> cells;  ///< row-major, top row first
  unsigned openings = 0;    ///< RoomSide bits

  char at(int x, int y) const;
  /// The grid of a map's tile layers (one-way where any layer draws a one-way tile, solid
  /// where a colliding layer draws a solid one).
  static RoomGrid of(const qb::TiledMapData& map);
};

/// Problems found, one line each; empty when the room can be crossed every way it opens.
/// Without `dropThrough` the character never drops through a ledge (keyboard play, where
/// only the stick drops through).
std::vector<std::string> checkRoom(const RoomGrid& grid, bool dropThrough = false);

}  // namespace game
