// The swing table: the game's file gives each melee weapon its family, and a bad file is refused
// with the file and the problem named rather than drawing wrong arcs.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "game/effects/ScreenEffects.h"

namespace game::test {
namespace {

TEST(SwingTable, TheGameFileGivesEachWeaponItsFamily) {
  // The roots come first, since the table is read from the game's own data.
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  const SwingTable& t = SwingTable::game();
  EXPECT_EQ(t.familyOf(12), SwingFamily::Sword);
  // A run includes its last identifier: 26 is still a sword, while 27 belongs to no family.
  EXPECT_EQ(t.familyOf(26), SwingFamily::Sword) << "the last of a run";
  EXPECT_EQ(t.familyOf(4), SwingFamily::Hammer);
  EXPECT_EQ(t.familyOf(40), SwingFamily::Spear);
  EXPECT_EQ(t.familyOf(27), SwingFamily::None) << "just past a run";
  EXPECT_EQ(t.familyOf(3), SwingFamily::None);
  // A spear is marked as a thrust, while a scythe sweeps.
  EXPECT_TRUE(t.arcOf(SwingFamily::Spear).thrust);
  EXPECT_FALSE(t.arcOf(SwingFamily::Scythe).thrust);
}

TEST(SwingTable, BadFilesNameTheFileAndTheProblem) {
  // The valid fields without braces, so a case can put its own items before them and close the
  // object itself. Cases that break one of these fields spell out the whole set.
  const std::string good =
      R"("radius": 0.3, "from": 90, "to": -60, "thickness": 3, "tail": 90, "color": [1, 1, 1, 0.8])";
  // Apart from the last, which is no object at all, each case breaks one rule in otherwise valid
  // data. The run [1, 5] covers 1 to 5, so the axe's 5 collides with the sword; [9, 3] is refused
  // because it runs backwards.
  struct Case {
    std::string families, problem;
  } cases[] = {
      {R"({"club": {"items": [1], )" + good + "}}", "'families.club' is not a swing family"},
      {R"({"sword": {"items": [1], "radius": -1, "from": 90, "to": -60, "thickness": 3, "tail": 90, "color": [1, 1, 1, 1]}})",
       "'families.sword.radius' must be a number from"},
      {R"({"sword": {"items": [1], "from": 90, "to": -60, "thickness": 3, "tail": 90, "color": [1, 1, 1, 1]}})",
       "'families.sword.radius'"},
      {R"({"sword": {"items": [1], "radius": 0.3, "from": 90, "to": -60, "thickness": 3, "tail": 90, "color": [1, 1, 2]}})",
       "'families.sword.color' must be [r, g, b, a]"},
      {R"({"sword": {"items": [1], "radius": 0.3, "from": 20, "to": 20, "thickness": 3, "tail": 90, "color": [1, 1, 1, 1]}})",
       "'from' and 'to' must differ"},
      {R"({"sword": {"items": ["broadsword"], )" + good + "}}", "holds \"broadsword\", not a weapon identifier"},
      {R"({"sword": {"items": [[9, 3]], )" + good + "}}", "run [9,3] must be [first, last]"},
      {R"({"sword": {"items": [[1, 5]], )" + good + R"(}, "axe": {"items": [5], )" + good + "}}",
       "weapon 5 already swings as"},
      {R"({"sword": {"items": [1], "thrust": "yes", )" + good + "}}", "'families.sword.thrust' must be true or false"},
      {"[]", "'families' must be an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.families);
    try {
      // The name passed here is the one the message must begin with.
      SwingTable::parse(qb::Json::parse(R"({"families": )" + c.families + "}"), "settings/swings.json");
      // Reached only when the bad table was accepted. It does not end the test, so the remaining
      // cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const qb::DataError& e) {
      const std::string m = e.what();
      // A result of 0 means the message starts with the file name, not merely that it contains it.
      EXPECT_EQ(m.rfind("settings/swings.json: ", 0), 0u) << m;
      EXPECT_NE(m.find(c.problem), std::string::npos) << m;
    }
  }
}

}  // namespace
}  // namespace game::test
