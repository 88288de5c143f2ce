// The room navigator: routes over small rooms drawn as text (steps, boards, lava, reach limits),
// failed moves given up for another way, and the real character steered through a room built
// from a tile map, over a stone ceiling the greedy walk could only jump against.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/tiled/TiledMap.h"
#include "engine/tiled/TiledMapData.h"
#include "game/autoplay/RoomNavigator.h"
#include "tests/game/player/PlayerFixture.h"
#include "tests/support/ParamNames.h"

namespace game::test {
namespace {

using Cell = RoomNavigator::Cell;
using Move = RoomNavigator::Move;
using Json = nlohmann::json;

// Rows top first, the bottom row at y = 0: # stone, = drop-through board, - board, L lava,
// S the start and G the goal (both air).
struct Room {
  RoomNavigator nav;
  int sx = 0, sy = 0, gx = 0, gy = 0;
};

void draw(Room& r, const std::vector<std::string>& rows) {
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  r.nav.reset(0, 0, w, h);
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x) {
      const int y = h - 1 - row;
      const char c = rows[static_cast<size_t>(row)][static_cast<size_t>(x)];
      r.nav.set(x, y,
                c == '#'   ? Cell::Solid
                : c == '=' ? Cell::DropBoard
                : c == '-' ? Cell::Board
                : c == 'L' ? Cell::Lava
                           : Cell::Air);
      if (c == 'S') r.sx = x, r.sy = y;
      if (c == 'G') r.gx = x, r.gy = y;
    }
  r.nav.link();
}

// The moves along the last search's route to the goal.
std::vector<RoomNavigator::Edge> movesTo(Room& r) {
  std::vector<RoomNavigator::Edge> out;
  const std::vector<int> route = r.nav.routeTo(r.nav.index(r.gx, r.gy));
  for (size_t i = 0; i + 1 < route.size(); ++i) {
    const RoomNavigator::Edge* best = nullptr;
    for (const auto& e : r.nav.edges(route[i]))
      if (e.to == route[i + 1] && (!best || e.cost < best->cost)) best = &e;
    if (best) out.push_back(*best);
  }
  return out;
}

qb::Vec2 feetIn(int x, int y) {
  return {(static_cast<float>(x) + 0.5f) * RoomNavigator::kTile, static_cast<float>(y) * RoomNavigator::kTile};
}

// The way up to the goal goes round a stone ceiling with a hole at the far end: boards to climb,
// a leap through the hole with the boost, then back along the top.
const std::vector<std::string> kCeiling = {
    "..........",  //
    "..G.......",  //
    "#######..#",  //
    "..........",  //
    "..........",  //
    "......===.",  //
    "..........",  //
    "...===....",  //
    "..........",  //
    "..S.......",  //
    "##########",
};

struct PlanCase {
  const char* name;
  std::vector<std::string> rows;
  bool reachable;
  int uses = -1;       // a Move the route must take, -1 for none in particular
  int avoids = -1;     // a Move it must not take
  bool boost = false;  // some move needs the air boost
};
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class Planning : public ::testing::TestWithParam<PlanCase> {};

TEST_P(Planning, RoutesWhereTheCharacterReallyGoes) {
  const PlanCase& c = GetParam();
  Room r;
  draw(r, c.rows);
  ASSERT_TRUE(r.nav.standable(r.sx, r.sy)) << "the start stands";
  r.nav.search(r.nav.index(r.sx, r.sy));
  const int goal = r.nav.index(r.gx, r.gy);
  ASSERT_EQ(r.nav.costTo(goal) < RoomNavigator::kNoRoute, c.reachable) << r.nav.sketch(feetIn(r.gx, r.gy));
  if (!c.reachable) return;
  const auto moves = movesTo(r);
  auto used = [&](int m) {
    return std::any_of(moves.begin(), moves.end(), [&](const auto& e) { return static_cast<int>(e.move) == m; });
  };
  if (c.uses >= 0) {
    EXPECT_TRUE(used(c.uses)) << "move " << c.uses;
  }
  if (c.avoids >= 0) {
    EXPECT_FALSE(used(c.avoids)) << "move " << c.avoids;
  }
  EXPECT_EQ(std::any_of(moves.begin(), moves.end(), [](const auto& e) { return e.boost; }), c.boost);
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, Planning,
    ::testing::Values(
        PlanCase{"AStoneStepTwoUpIsLeptOnto",
                 {"......", "...G..", "..####", "S.####", "######"},
                 true,
                 int(Move::Leap),
                 int(Move::Jump)},
        PlanCase{"ThreeUpTakesTheBoost", {"...G..", "..####", "..####", "S.####", "######"}, true, -1, -1, true},
        PlanCase{"FourUpIsOutOfReach", {"...G..", "..####", "..####", "..####", "S.####", "######"}, false},
        PlanCase{
            "ANarrowLavaPitIsJumped", {"..........", "..........", "S...LL...G", "##########"}, true, int(Move::Jump)},
        PlanCase{"AWideLavaPitIsNot", {"..........", "..........", "S.LLLLLLLG", "##########"}, false},
        PlanCase{
            "AWoodenBoardIsDroppedThrough", {"..S...", "======", "......", "..G...", "######"}, true, int(Move::Drop)},
        PlanCase{"AFloorLedgeIsLeftOverItsEnd",
                 {"..S....", ".-----.", ".......", "..G....", "#######"},
                 true,
                 int(Move::Fall),
                 int(Move::Drop)},
        PlanCase{"RoundAStoneCeiling", kCeiling, true, int(Move::Leap), int(Move::Drop), true}),
    qb::test::ReadableName());

TEST(RoomNavigator, AMoveThatKeepsFailingIsGivenUpForAnotherWay) {
  Room r;
  draw(r, kCeiling);
  // Standing under the hole: the leap through it onto the left of the top comes first.
  RoomNavigator::Body b;
  b.feet = feetIn(7, 6);
  b.standing = true;
  const qb::Vec2 goal = feetIn(r.gx, r.gy);
  bool ok = false;
  RoomNavigator::Control c = r.nav.steer(b, goal, &ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(c.jump);
  EXPECT_EQ(c.x, 0.0f) << "a leap starts straight up";
  int tries = 0;
  while (c.jump && tries < 3) {
    r.nav.failCurrent();
    ++tries;
    b.now += 0.5;
    c = r.nav.steer(b, goal, &ok);
  }
  ASSERT_TRUE(ok);
  EXPECT_FALSE(c.jump) << "still leaping after " << tries << " failures";
  EXPECT_EQ(c.x, 1.0f) << "the other side of the hole instead";
  EXPECT_EQ(r.nav.failures(r.nav.index(7, 6), r.nav.index(6, 9)), tries);
}

TEST(RoomNavigator, NoMoveIsGivenUpForGoodWhenNothingElseIsLeft) {
  Room r;
  draw(r, {"......", "...G..", "..####", ".S####", "######"});
  RoomNavigator::Body b;
  b.feet = feetIn(r.sx, r.sy);
  b.standing = true;
  const qb::Vec2 goal = feetIn(r.gx, r.gy);
  for (int i = 0; i < 12; ++i) {
    b.now += 0.5;
    bool ok = false;
    const RoomNavigator::Control c = r.nav.steer(b, goal, &ok);
    ASSERT_TRUE(ok) << "after " << i << " failures";
    EXPECT_TRUE(c.jump || c.x != 0.0f);
    r.nav.failCurrent();
  }
}

// ---- the real character ----------------------------------------------------------------------

class Steering : public PlayerFixture {
 protected:
  // A map of the rows (top first) with its bottom-left corner at the origin: stone on Terrain,
  // = on a wooden layer dropped through, - on a floor-ledge layer, and a drawn-only layer of
  // stone that must not count.
  void buildMap(const std::vector<std::string>& rows) {
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    std::vector<std::uint32_t> stone, wood, ledge, decor;
    for (const std::string& row : rows)
      for (char c : row) {
        stone.push_back(c == '#' ? 21u : 0u);
        wood.push_back(c == '=' ? 55u : 0u);
        ledge.push_back(c == '-' ? 55u : 0u);
        decor.push_back(c == '.' ? 21u : 0u);
      }
    auto layer = [&](const char* name, const std::vector<std::uint32_t>& data, Json props) {
      Json l = {{"type", "tilelayer"}, {"name", name}, {"id", 1}, {"width", w},
                {"height", h},         {"x", 0},       {"y", 0},  {"opacity", 1},
                {"visible", true},     {"data", data}};
      if (!props.empty()) l["properties"] = props;
      return l;
    };
    const Json doc = {
        {"type", "map"},
        {"version", "1.8"},
        {"orientation", "orthogonal"},
        {"renderorder", "right-down"},
        {"width", w},
        {"height", h},
        {"tilewidth", 16},
        {"tileheight", 16},
        {"infinite", false},
        {"tilesets", Json::array({{{"firstgid", 1}, {"source", "../../tilesets/tiles.tsj"}}})},
        {"layers",
         Json::array({layer("Back", decor, Json::array({{{"name", "collision"}, {"type", "bool"}, {"value", false}}})),
                      layer("Terrain", stone, Json::array()),
                      layer("WoodLedges", wood,
                            Json::array({{{"name", "oneWayTag"}, {"type", "string"}, {"value", "PlatUpDown"}}})),
                      layer("FloorLedge", ledge, Json::array())})}};
    qb::GameObject& room = world().createObject("Room");
    room.transform().setPosition(qb::Vec3(0.0f, static_cast<float>(h) * RoomNavigator::kTile, 0.0f));
    room.setActive(false);  // the map builds when the object becomes active
    auto& m = room.addComponent<qb::TiledMap>();
    m.map.path = "rooms/dungeon/fixture.tmj";
    m.map.data = qb::TiledMapData::fromJson(doc, m.map.path);
    room.setActive(true);
  }
};

TEST_F(Steering, TheCharacterIsSteeredRoundAStoneCeilingToTheGoal) {
  buildMap(kCeiling);
  Room r;
  draw(r, kCeiling);  // only for the start and the goal
  character(feetIn(r.sx, r.sy));
  joystick();
  settle();
  RoomNavigator nav;
  ASSERT_TRUE(nav.refresh(world(), 0.0));
  EXPECT_EQ(nav.at(0, 8), Cell::Solid);
  EXPECT_EQ(nav.at(3, 3), Cell::DropBoard);
  EXPECT_EQ(nav.at(0, 9), Cell::Air) << "a drawn-only layer stops nothing";

  const qb::Vec2 goal = feetIn(r.gx, r.gy);
  bool jumped = false, boosted = false;
  double t = 0.0;
  for (; t < 40.0 && !nav.arrived(); t += qb::Time::kFixedStep) {
    input().releaseKey("W");
    input().releaseKey("space");
    RoomNavigator::Body b;
    b.feet = feet();
    b.velocity = body().velocity();
    b.standing = std::fabs(b.velocity.y) < 1e-3f;
    b.now = t;
    const RoomNavigator::Control c = nav.steer(b, goal);
    input().setStick("move", {c.x, c.down ? -1.0f : 0.0f});
    if (c.jump) input().pressKey("W");
    if (c.boost) input().pressKey("space");
    jumped |= c.jump;
    boosted |= c.boost;
    steps();
  }
  EXPECT_TRUE(nav.arrived()) << "after " << t << " s the feet are at " << feet().x << ", " << feet().y << "\n"
                             << nav.sketch(feet());
  EXPECT_LT(t, 20.0);
  EXPECT_NEAR(feet().y, goal.y, 0.05f);
  EXPECT_TRUE(jumped && boosted);
}

}  // namespace
}  // namespace game::test
