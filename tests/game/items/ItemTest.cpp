// The item catalogue over every identifier, the answers outside the table, the drawn upgrade of
// identifier 1, and the pictures of the scene's registry.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/GameRegistration.h"
#include "game/items/Item.h"
#include "game/items/ItemAsset.h"

namespace game {
namespace {

// Values expected from GetTypeWeapon(). They start at 1 because 0 is the answer for an identifier
// outside the table.
constexpr int R = 1, M = 2, T = 3;
// Can't be mistaken for a real result, which is either 0 or a positive identifier.
constexpr int kDrawn = -1;  // upgrade of identifier 1: 3 or 6

// One expected catalogue entry. Both ends of the damage range can be drawn, and an upTo of 0 with
// a price of 0 marks the end of a chain. Identifier 2, for example, deals 8 to 10, becomes 4 for
// 15 dreams and pushes by (100, 50).
struct Row {
  int id, kind, atkLo, atkHi;
  float speed;
  // A bullet of 0 doesn't mean that nothing is fired: identifier 1 has it together with 5 shots,
  // while the melee rows have it with no ammo.
  int ammo, bullet, shoot, upTo, price;
  float pushX, pushY;
};

// The catalogue as the design tables give it; identifier 10's damage is the game's own choice.
const Row kRows[] = {
    {1, R, 5, 10, 2, 5, 0, 1, kDrawn, 20, 50, 50},  {2, M, 8, 10, 1.5f, 0, 0, 1, 4, 15, 100, 50},
    {3, R, 10, 17, 1.5f, 5, 1, 1, 0, 0, 150, 60},   {4, M, 10, 19, 1.25f, 0, 0, 1, 5, 25, 50, 50},
    {5, M, 20, 34, 0.75f, 0, 0, 1, 0, 0, 250, 100}, {6, R, 30, 45, 3, 4, 2, 1, 0, 0, 50, 50},
    {7, M, 5, 5, 2, 0, 0, 1, 8, 10, 50, 50},        {8, M, 8, 8, 2, 0, 0, 1, 9, 15, 50, 50},
    {9, M, 12, 12, 2, 0, 0, 1, 10, 10, 50, 50},     {10, M, 13, 13, 2, 0, 0, 1, 11, 15, 50, 50},
    {11, M, 15, 15, 2, 0, 0, 1, 12, 20, 50, 50},    {12, M, 18, 18, 2, 0, 0, 1, 13, 20, 50, 50},
    {13, M, 20, 20, 2, 0, 0, 1, 14, 20, 50, 50},    {14, M, 25, 25, 2, 0, 0, 1, 15, 20, 50, 50},
    {15, M, 28, 28, 2, 0, 0, 1, 16, 20, 50, 50},    {16, M, 30, 30, 2, 0, 0, 1, 17, 20, 50, 50},
    {17, M, 35, 35, 2, 0, 0, 1, 18, 20, 50, 50},    {18, M, 40, 40, 2, 0, 0, 1, 19, 20, 50, 50},
    {19, M, 45, 45, 2, 0, 0, 1, 20, 20, 50, 50},    {20, M, 55, 55, 2, 0, 0, 1, 21, 20, 50, 50},
    {21, M, 60, 60, 2, 0, 0, 1, 22, 20, 50, 50},    {22, M, 67, 67, 2, 0, 0, 1, 23, 20, 50, 50},
    {23, M, 75, 75, 2, 0, 0, 1, 24, 20, 50, 50},    {24, M, 80, 80, 2, 0, 0, 1, 25, 20, 50, 50},
    {25, M, 90, 90, 2, 0, 0, 1, 26, 20, 50, 50},    {26, M, 100, 100, 2, 0, 0, 1, 0, 0, 50, 50},
    {27, R, 20, 20, 5, 1, 3, 2, 28, 40, 50, 50},    {28, R, 30, 30, 4, 1, 3, 2, 29, 45, 50, 50},
    {29, R, 30, 40, 5, 2, 3, 2, 0, 0, 50, 50},      {30, R, 1, 7, 5, 2, 3, 2, 31, 85, 50, 50},
    {31, R, 4, 7, 4, 2, 3, 2, 0, 0, 50, 50},        {32, T, 2, 2, 9999, 2, 4, 3, 33, 150, 50, 50},
    {33, T, 4, 4, 9999, 2, 5, 3, 0, 0, 50, 50},     {34, R, 15, 15, 5, 2, 6, 4, 35, 85, 50, 50},
    {35, R, 30, 30, 5, 1, 7, 4, 0, 0, 50, 50},      {36, R, 10, 15, 4, 4, 8, 1, 37, 50, 50, 50},
    {37, R, 15, 19, 3, 4, 8, 1, 38, 70, 50, 50},    {38, R, 20, 24, 2, 3, 9, 1, 0, 0, 50, 50},
    {39, M, 10, 15, 1, 0, 0, 1, 40, 30, 50, 50},    {40, M, 20, 27, 1.5f, 0, 0, 1, 41, 50, 50, 50},
    {41, M, 30, 44, 1, 0, 0, 1, 0, 0, 50, 50},      {42, M, 18, 26, 0.8f, 0, 0, 1, 43, 30, 50, 50},
    {43, M, 20, 34, 0.8f, 0, 0, 1, 44, 40, 50, 50}, {44, M, 30, 44, 0.9f, 0, 0, 1, 0, 0, 50, 50},
    {45, M, 1, 29, 0.5f, 0, 0, 1, 46, 45, 50, 50},  {46, M, 1, 44, 0.65f, 0, 0, 1, 0, 0, 50, 50},
    {47, M, 5, 9, 2, 0, 0, 1, 48, 60, 50, 50},      {48, M, 15, 24, 2.3f, 0, 0, 1, 0, 0, 50, 50},
};

// Only the identifier is set, so the answers tested come from the catalogue and not from other
// state of the item.
Item item(int id) {
  Item it;
  it.ItemID = id;
  return it;
}

TEST(ItemTest, CatalogueAnswersEveryIdentifierAsTabled) {
  // Without this count a row lost from the table would simply go untested.
  ASSERT_EQ(std::size(kRows), 48u);
  // The fixed seed repeats the same draws on every run, so a failure can be reproduced.
  qb::Random rng(17);
  for (const Row& r : kRows) {
    SCOPED_TRACE("identifier " + std::to_string(r.id));
    const Item it = item(r.id);
    EXPECT_EQ(it.GetTypeWeapon(), r.kind);
    EXPECT_FLOAT_EQ(it.GetSpeed(), r.speed);
    EXPECT_EQ(it.ammoItem(), r.ammo);
    EXPECT_EQ(it.maxAmmo(), r.ammo);
    EXPECT_EQ(it.getTypeBullet(), r.bullet);
    EXPECT_EQ(it.getTypeShoot(), r.shoot);
    EXPECT_EQ(it.getPriceUpate(), r.price);
    EXPECT_EQ(it.ForceOfMele(), qb::Vec2(r.pushX, r.pushY));
    // Identifier 1 is left out because its result is drawn; its odds have their own test below.
    // The other rows must give one fixed answer.
    if (r.upTo != kDrawn) {
      EXPECT_EQ(it.ItemUpdateToItem(rng), r.upTo);
    }
    // Damage: every draw inside the range, both ends reached.
    int lo = INT_MAX, hi = INT_MIN;
    // The widest range is 1 to 44, for identifier 46. With even draws each value comes up about 45
    // times in 2000, so missing an end is practically impossible.
    for (int n = 0; n < 2000; ++n) {
      const int atk = it.GetAtk(rng);
      lo = std::min(lo, atk);
      hi = std::max(hi, atk);
    }
    // Comparing the smallest and largest draw exactly catches both a value outside the range and
    // an end that is never reached.
    EXPECT_EQ(lo, r.atkLo);
    EXPECT_EQ(hi, r.atkHi);
  }
}

TEST(ItemTest, IdentifiersOutsideTheTableGetTheFallBacks) {
  qb::Random rng(1);
  // 0 and 49 lie just outside the valid 1 to 48. The two extremes would expose index arithmetic
  // that overflows, such as subtracting 1 from INT_MIN.
  for (int id : {0, -1, 49, 1000, INT_MIN, INT_MAX}) {
    SCOPED_TRACE("identifier " + std::to_string(id));
    const Item it = item(id);
    EXPECT_EQ(it.GetTypeWeapon(), 0);
    // Damage and speed answer -1 here, while ammo, price and upgrade answer 0, so a caller can't
    // test for an unknown identifier in one way.
    EXPECT_EQ(it.GetAtk(rng), -1);
    EXPECT_EQ(it.GetSpeed(), -1.0f);
    EXPECT_EQ(it.ammoItem(), 0);
    EXPECT_EQ(it.getTypeBullet(), 0);
    // The fall-backs for shooting and push equal those of identifier 1, so they don't reveal that
    // the identifier is unknown.
    EXPECT_EQ(it.getTypeShoot(), 1);
    EXPECT_EQ(it.ItemUpdateToItem(rng), 0);
    EXPECT_EQ(it.getPriceUpate(), 0);
    EXPECT_EQ(it.ForceOfMele(), qb::Vec2(50.0f, 50.0f));
    EXPECT_TRUE(it.GetSprite().empty());
  }
}

TEST(ItemTest, UpgradeOfTheFirstBowIsDrawnNineTimesInTenAsThree) {
  qb::Random rng(8);
  std::map<int, int> counts;
  for (int n = 0; n < 10000; ++n) ++counts[item(1).ItemUpdateToItem(rng)];
  // This has to come before the lookups, because operator[] on a map adds a missing key. It also
  // fails if any third result was drawn.
  ASSERT_EQ(counts.size(), 2u);
  // At nine in ten, 10000 draws have a standard deviation of 30, so 300 leaves ten of them as
  // margin.
  EXPECT_NEAR(counts[3], 9000, 300);
  EXPECT_NEAR(counts[6], 1000, 300);
}

class ItemAssetTest : public ::testing::Test {
 protected:
  // The component registry is global, so registering once for the suite is enough. It must happen
  // before makeRegistry() builds an object from a node that names "ItemAsset".
  static void SetUpTestSuite() { registerGameComponents(qb::ComponentRegistry::global()); }
  // A registry object holding `count` weapon pictures "weapons/weapon_NN".
  ItemAsset* makeRegistry(int count) {
    qb::Json weapons = qb::Json::array();
    for (int id = 1; id <= count; ++id) {
      char name[32];
      // Identifiers are padded to two digits, so 7 gives "weapons/weapon_07". The list starts at
      // identifier 1, which puts each picture at index id - 1.
      std::snprintf(name, sizeof name, "weapons/weapon_%02d", id);
      weapons.push_back(name);
    }
    // The bullet list is left empty in every registry built here, which brings out the second log
    // message checked below.
    qb::Json node = {{"name", "Assets"},
                     {"components", {{{"type", "ItemAsset"}, {"Weapon", weapons}, {"Bullet", qb::Json::array()}}}}};
    qb::GameObject* go = world.createFromNode(node, "test registry");
    // Null when the object couldn't be created, so callers assert on the result before using it.
    return go ? go->getComponent<ItemAsset>() : nullptr;
  }
  qb::World world;
};

TEST_F(ItemAssetTest, PicturesComeFromTheScenesRegistryAndNeverFromPastItsEnd) {
  EXPECT_TRUE(item(7).GetSprite().empty()) << "no registry in the scene";
  // Capture starts before the first registry is built, since the complaints about short lists are
  // expected from building them.
  qb::log::setCapture(true);
  qb::log::takeCaptured();
  ItemAsset* full = makeRegistry(48);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(ItemAsset::Instance.get(), full);
  EXPECT_EQ(item(7).GetSprite().text(), "weapons/weapon_07");
  EXPECT_EQ(item(1).GetSprite().text(), "weapons/weapon_01");
  EXPECT_EQ(item(48).GetSprite().text(), "weapons/weapon_48");
  for (int id : {0, -1, 49}) EXPECT_TRUE(item(id).GetSprite().empty()) << id;

  // The first registry isn't destroyed, so from here on two have been created in the same world.
  ItemAsset* shorter = makeRegistry(5);
  ASSERT_NE(shorter, nullptr);
  EXPECT_EQ(ItemAsset::Instance.get(), shorter) << "the newest registry replaces the old one";
  // Identifier 5 uses the last of the five entries and 6 would be one past the end. The empty
  // answer for 6 also shows that the older, full registry isn't used as a reserve.
  EXPECT_EQ(item(5).GetSprite().text(), "weapons/weapon_05");
  EXPECT_TRUE(item(6).GetSprite().empty());
  const std::string log = qb::log::takeCaptured();
  qb::log::setCapture(false);
  EXPECT_NE(log.find("[error] ItemAsset on 'Assets': Weapon holds 5 entries, needs at least 48"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Bullet holds 0 entries"), std::string::npos) << log;

  world.destroy(&shorter->gameObject());
  // A frame is run after destroy() so that the removal has taken effect before the instance is
  // checked.
  world.tick(1.0f / 60.0f);
  // The instance must become empty and not fall back to the first registry, which the test never
  // destroyed itself.
  EXPECT_FALSE(ItemAsset::Instance) << "gone with its object";
  EXPECT_TRUE(item(5).GetSprite().empty());
}

}  // namespace
}  // namespace game
