// Merging tiles: outlines of solid regions and runs of one-way tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/tiled/TileOutlines.h"

namespace qb::tiles {
namespace {

// Rows of '#' (marked) and '.' (empty), top row first.
std::vector<std::uint8_t> grid(const std::vector<std::string>& rows) {
  std::vector<std::uint8_t> g;
  for (const auto& r : rows)
    for (char c : r) g.push_back(c == '#');
  return g;
}

long twiceArea(const std::vector<Corner>& loop) {
  long a = 0;
  for (size_t i = 0; i < loop.size(); ++i) {
    const Corner& p = loop[i];
    const Corner& q = loop[(i + 1) % loop.size()];
    a += static_cast<long>(p.x) * q.y - static_cast<long>(q.x) * p.y;
  }
  return a;
}

TEST(TileOutlinesTest, SolidRegionsBecomeOneOutlineEach) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<long> areas;      // twice the signed area of each loop: + around solid, - around a hole
    std::vector<size_t> corners;  // corners of each loop
  };
  const Case cases[] = {
      {"one tile", {"#"}, {2}, {4}},
      {"a row merges", {"###"}, {6}, {4}},
      {"a block merges", {"##", "##"}, {8}, {4}},
      {"an L", {"#.", "##"}, {6}, {6}},
      {"a ring has a hole", {"###", "#.#", "###"}, {18, -2}, {4, 4}},
      {"corner-touching blocks stay apart", {"#.", ".#"}, {2, 2}, {4, 4}},
      {"two islands", {"#..#"}, {2, 2}, {4, 4}},
      {"nothing", {"...", "..."}, {}, {}},
  };
  for (const Case& c : cases) {
    const int w = static_cast<int>(c.rows[0].size()), h = static_cast<int>(c.rows.size());
    const auto loops = solidOutlines(grid(c.rows), w, h);
    ASSERT_EQ(loops.size(), c.areas.size()) << c.name;
    std::vector<long> areas;
    std::vector<size_t> corners;
    for (const auto& l : loops) {
      areas.push_back(twiceArea(l));
      corners.push_back(l.size());
    }
    std::sort(areas.rbegin(), areas.rend());
    EXPECT_EQ(areas, c.areas) << c.name;
    EXPECT_EQ(corners, c.corners) << c.name;
  }
  // Coordinates: x to the right, y upward from the top edge.
  const auto one = solidOutlines(grid({"..", ".#"}), 2, 2);
  ASSERT_EQ(one.size(), 1u);
  for (const Corner& k : one[0]) {
    EXPECT_TRUE(k.x == 1 || k.x == 2);
    EXPECT_TRUE(k.y == -1 || k.y == -2);
  }
}

TEST(TileOutlinesTest, OneWayTilesMergeIntoRowRuns) {
  const auto runs = horizontalRuns(grid({"##.###", "......", "#....#"}), 6, 3);
  const std::vector<tiles::Run> want = {{0, 0, 1}, {0, 3, 5}, {2, 0, 0}, {2, 5, 5}};
  EXPECT_EQ(runs, want);
}

}  // namespace
}  // namespace qb::tiles
