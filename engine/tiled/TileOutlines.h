#pragma once
// Merging tiles into few colliders: the outlines of connected solid regions (holes included)
// and the horizontal runs of one-way tiles.
#include <cstdint>
#include <vector>

namespace qb::tiles {

/// A corner of the tile grid: x counts columns to the right, y counts rows upward (so a row
/// below the top one has y = -row). Cell (col, row) spans x col..col+1, y -row-1..-row.
struct Corner {
  int x = 0, y = 0;
  friend bool operator==(const Corner&, const Corner&) = default;
};

/// The outlines of the cells where `solid` is non-zero (row-major, `width` x `height`, top row
/// first): one closed loop per boundary, corners only, each run with the solid on its left
/// (counter-clockwise around a region, clockwise around a hole). Regions that touch only at a
/// corner get loops of their own.
std::vector<std::vector<Corner>> solidOutlines(const std::vector<std::uint8_t>& solid, int width, int height);

/// A horizontal run of marked cells in one row: columns first..last inclusive.
struct Run {
  int row = 0, first = 0, last = 0;
  friend bool operator==(const Run&, const Run&) = default;
};
/// Every maximal horizontal run of non-zero cells, rows from the top, left to right.
std::vector<Run> horizontalRuns(const std::vector<std::uint8_t>& mask, int width, int height);

}  // namespace qb::tiles
