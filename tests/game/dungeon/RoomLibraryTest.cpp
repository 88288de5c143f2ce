// The room library: every room map under rooms/dungeon loads, sits on the generator's grid,
// opens where its "openings" say, and can be crossed every way it opens with the character's
// jump and dodge (RoomCheck), with no spot that traps it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/tiled/TiledMapData.h"
#include "game/GameRegistration.h"
#include "game/dungeon/RoomCheck.h"
#include "game/dungeon/StageLayout.h"

namespace game {
namespace {

// Turns each room map into a RoomGrid and hands it to checkRoom, which returns one string per
// problem and an empty list for a good room. roomFiles has to run before a map is loaded, because
// it also sets the asset roots and registers the components that loading checks against. The
// second test needs no files: it draws small grids as text and compares the checker's answers with
// known ones, which helps tell a bad room from a bad checker.
std::vector<std::string> roomFiles() {
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  // Maps check their objects' templates against the component registry.
  qb::EngineHost::registerEngineComponents();
  registerGameComponents(qb::ComponentRegistry::global());
  std::vector<std::string> out;
  for (const std::string& root : qb::assets::roots()) {
    const std::filesystem::path dir = std::filesystem::path(root) / "rooms" / "dungeon";
    // Iterating a folder that does not exist would throw, so such a root is passed over.
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == ".tmj") out.push_back("rooms/dungeon/" + e.path().filename().string());
    // The first root that has the folder supplies all the rooms; later roots are not merged in.
    break;
  }
  // Directory order is unspecified; sorting keeps failures in the same order on each run.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(RoomLibrary, EveryRoomCanBeCrossedEveryWayItOpens) {
  const auto files = roomFiles();
  // Without this, an empty folder would skip the loop and pass.
  ASSERT_FALSE(files.empty());
  for (const std::string& f : files) {
    const auto map = qb::TiledMapData::load(f);
    EXPECT_EQ(map->width, 10) << f;
    EXPECT_EQ(map->height, 10) << f;
    const RoomGrid grid = RoomGrid::of(*map);
    // With the keyboard (no drop-through) and with the stick (drop-through).
    for (const std::string& p : checkRoom(grid, false)) ADD_FAILURE() << f << ": " << p;
    // Each problem is its own failure and the loop carries on, so one run reports every bad room
    // in both modes.
    for (const std::string& p : checkRoom(grid, true)) ADD_FAILURE() << f << " (dropping through ledges): " << p;
  }
}

// The checker itself, on small rooms that each break one rule.
TEST(RoomLibrary, CheckerFindsTrapsAndUnreachableOpenings) {
  struct Case {
    const char* what;
    // Ten rows of ten, top row first, joined by the compiler into one string of 100 characters;
    // column x of row y is character y * 10 + x.
    const char* rows;
    unsigned openings;
    const char* expect;  // a word of the expected problem, or "" for none
  };
  // Several drawings sit on either side of a limit. Ledges on rows 1, 3, 5 and 7 let the character
  // climb out of the top; with ledges only on rows 1 and 4, the top opening must be reported. The
  // two enclosed pits differ likewise: the one under a one-way ledge can be jumped out of, the
  // three-deep well traps.
  const Case cases[] = {
      {"a flat corridor",
       "##########"
       "#........#"
       "#........#"
       "#........#"
       "#........#"
       "#........#"
       ".........."
       ".........."
       ".........."
       "##########",
       SideL | SideR, ""},
      {"a wall three tiles high",
       "##########"
       "#........#"
       "#........#"
       "#........#"
       "#........#"
       "#........#"
       "....#....."
       "....#....."
       "....#....."
       "##########",
       SideL | SideR, "cannot be reached"},
      {"a top hole with no ledges",
       "##......##"
       "#........#"
       "#........#"
       "#........#"
       "#........#"
       "#........#"
       ".........#"
       ".........#"
       ".........#"
       "##########",
       SideL | SideT, "opening T"},
      {"a pit three deep",
       "##########"
       "#........#"
       "#........#"
       "#........#"
       "#........#"
       "#........#"
       ".........."
       ".###..###."
       ".###..###."
       "##########",
       SideL | SideR, "cannot be reached"},
      {"a shaft of ledges two apart",
       "##......##"
       "#..====..#"
       "#........#"
       "#..====..#"
       "#........#"
       "#..====..#"
       "#........#"
       "#..====..#"
       "#........#"
       "##..__..##",
       SideB | SideT, ""},
      {"ledges three apart",
       "##......##"
       "#..====..#"
       "#........#"
       "#........#"
       "#..====..#"
       "#........#"
       "#........#"
       "#........#"
       "#........#"
       "##..__..##",
       SideB | SideT, "opening T"},
      {"a pocket under a one-way ledge (jumped out of)",
       "##########"
       "#........#"
       "#........#"
       "#........#"
       "#........#"
       "#........#"
       ".........."
       "..====...."
       "..#..#...."
       "##########",
       SideL | SideR, ""},
      {"a well three deep past a wall",
       "##########"
       "#........#"
       "#........#"
       "#........#"
       "#........#"
       "#........#"
       ".....#...#"
       ".....#...#"
       "..####...#"
       "##########",
       SideL, "traps"},
  };
  for (const Case& c : cases) {
    RoomGrid g;
    g.width = g.height = 10;
    // Given by the case, not worked out from the drawing, so the two have to agree.
    g.openings = c.openings;
    // Any character other than '=', '_' and '#' becomes air, so a mistyped tile does not stop the
    // test.
    for (const char* p = c.rows; *p; ++p)
      g.cells.push_back(*p == '='   ? RoomGrid::OneWay
                        : *p == '_' ? RoomGrid::Plate
                        : *p == '#' ? RoomGrid::Solid
                                    : RoomGrid::Air);
    // Catches a missing or extra tile, which would shift every row after it.
    ASSERT_EQ(g.cells.size(), 100u) << c.what;
    const auto problems = checkRoom(g, true);
    // An empty word needs its own branch: the search below fails when there are no problems, which
    // is the result wanted here.
    if (!*c.expect) {
      EXPECT_TRUE(problems.empty()) << c.what << ": " << (problems.empty() ? "" : problems.front());
    } else {
      bool found = false;
      // One matching problem is enough; the checker may report others for the same room.
      for (const auto& p : problems) found = found || p.find(c.expect) != std::string::npos;
      EXPECT_TRUE(found) << c.what << ": expected a problem with '" << c.expect << "'";
    }
  }
}

}  // namespace
}  // namespace game
