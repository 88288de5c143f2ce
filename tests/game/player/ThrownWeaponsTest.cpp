// The thrown axes and dynamite: weapons 32 to 35 released with the aim stick leave their own
// projectile with the weapon's damage for one unit; an axe grinds an enemy on every step it
// passes through it, harmless once stuck, collected back only after its first second and only
// into an axe of its own level; dynamite hurts each enemy inside at the blast exactly once,
// never one that left, never the character, and bursts even with nobody inside.
#include <algorithm>

#include "engine/physics/CircleCollider.h"
#include "game/effects/DeathEffect.h"
#include "game/hud/UI_Inventory.h"
#include "game/items/axe_bullet.h"
#include "game/items/dynamite.h"
#include "tests/game/player/PlayerAttackFixture.h"

namespace game::test {
namespace {

class ThrownWeapons : public AttackFixture {
 protected:
  template <class T>
  T& thrown(int kind, qb::Vec2 at, float deg = 0.0f) {
    auto tpl = qb::Template::get("templates/projectile_" + std::to_string(kind) + ".json");
    qb::GameObject* g = world().instantiate(*tpl, qb::Vec3(at, 0.0f), qb::Vec3(0.0f, 0.0f, deg));
    return *g->getComponent<T>();
  }
  /// Holds a projectile still where it is (it keeps spinning and sensing).
  void pin(qb::Component& c) {
    c.gameObject().getComponent<qb::Rigidbody>()->setConstraints(qb::RigidbodyConstraints::FreezePosition);
  }
  UI_Inventory& inventory() {
    auto& inv = world().createObject("Inventory").addComponent<UI_Inventory>();
    UI_Inventory::instance.set(&inv);
    return inv;
  }
  size_t livePixels() { return world().findObjectsOfType<DeathEffect>().size(); }
  void seconds(double s) { steps(static_cast<int>(s / qb::Time::kFixedStep + 0.5)); }
};

TEST_F(ThrownWeapons, Weapons32To35ThrowTheirOwnProjectileForOneUnit) {
  struct Case {
    int id;
    int kind;
    bool axe;
  };
  for (const Case c : {Case{32, 4, true}, Case{33, 5, true}, Case{34, 6, false}, Case{35, 7, false}}) {
    SCOPED_TRACE(c.id);
    host.reset();
    SetUp();
    armed(c.id, 3);
    auto& inv = world().createObject("Inventory").addComponent<UI_Inventory>();
    inv.playerAttack = qb::Handle<PlayerAttack>(&attack());
    inv.item[0] = attack().ItemToUse;
    attack().uI_Inventory = qb::Handle<UI_Inventory>(&inv);
    aimStick({1.0f, 0.0f});
    steps(3);
    aimStick({0.0f, 0.0f});
    steps(2);
    EXPECT_EQ(inHand().Ammo, 2) << "one unit per throw";
    const auto axes = world().findObjectsOfType<axe_bullet>();
    const auto sticks = world().findObjectsOfType<dynamite>();
    ASSERT_EQ(axes.size() + sticks.size(), 1u) << "weapon " << c.id << " threw nothing";
    const std::string name = c.axe ? axes[0]->gameObject().name() : sticks[0]->gameObject().name();
    EXPECT_EQ(name, "Projectile" + std::to_string(c.kind));
    if (c.axe) {
      EXPECT_GT(axes[0]->atk, 0) << "no damage set";
      EXPECT_GT(axes[0]->gameObject().getComponent<qb::Rigidbody>()->velocity().x, 3.0f) << "not thrown along the aim";
    } else {
      EXPECT_GT(sticks[0]->atk, 0.0f);
      EXPECT_GT(sticks[0]->gameObject().getComponent<qb::Rigidbody>()->velocity().x, 3.0f);
    }
  }
}

TEST_F(ThrownWeapons, AnAxeGrindsOnEveryStepThroughAnEnemyAndNothingOnceStuck) {
  floor();
  DamageDummy& d = dummy({0.0f, 2.0f});
  // A second collider on the same enemy (an attack area): still one blow per step.
  d.gameObject().addComponent<qb::BoxCollider>().setSize(qb::Vec2(0.6f, 0.6f));
  d.gameObject().getComponent<qb::Rigidbody>()->setConstraints(qb::RigidbodyConstraints::FreezeAll);
  axe_bullet& axe = thrown<axe_bullet>(4, {0.0f, 2.0f});
  axe.atk = 3;
  steps();
  pin(axe);
  d.hits.clear();
  steps(10);
  EXPECT_EQ(d.hits.size(), 10u);
  EXPECT_TRUE(std::all_of(d.hits.begin(), d.hits.end(), [](float h) { return h == 3.0f; }));

  // Into a wall beside the enemy: stuck, frozen, harmless from then on.
  block("Wall", {0.0f, 2.0f}, {0.1f, 2.0f}, kTerrain, "BigRoom");
  steps(2);
  EXPECT_TRUE(axe.lockRot);
  EXPECT_TRUE(axe.lockDame);
  const size_t atStick = d.hits.size();
  const float angle = axe.transform().eulerAngles().z;
  steps(10);
  EXPECT_EQ(d.hits.size(), atStick) << "a stuck axe still hurt the enemy on it";
  EXPECT_FLOAT_EQ(axe.transform().eulerAngles().z, angle) << "a stuck axe kept spinning";
}

TEST_F(ThrownWeapons, CollectedOnlyAfterItsFirstSecondAndOnlyIntoItsOwnLevel) {
  struct Case {
    const char* what;
    bool lv2;
    int slotId;
    int slotAmmo;
    bool credited;
  };
  for (const Case c :
       {Case{"hatchet into a spent hatchet", false, 32, 1, true},
        Case{"gilded axe into a spent gilded axe", true, 33, 1, true},
        Case{"hatchet into a full hatchet", false, 32, 2, false}, Case{"gilded axe into a hatchet", true, 32, 0, false},
        Case{"hatchet into a gilded axe", false, 33, 0, false},
        Case{"axe after its weapon was dropped", false, 0, 0, false}}) {
    SCOPED_TRACE(c.what);
    host.reset();
    SetUp();
    floor();
    character({0.0f, 0.0f});
    settle();
    body().setConstraints(qb::RigidbodyConstraints::FreezeAll);
    UI_Inventory& inv = inventory();
    for (auto& slot : inv.item) slot = std::make_shared<Item>();
    inv.item[1]->ItemID = c.slotId;
    inv.item[1]->Ammo = c.slotAmmo;
    axe_bullet& axe = thrown<axe_bullet>(c.lv2 ? 5 : 4, {0.2f, 0.3f});
    pin(axe);
    const qb::Handle<qb::GameObject> alive = axe.gameObject().handle();
    seconds(0.9);
    ASSERT_TRUE(alive) << "collected within its first second";
    seconds(0.4);
    EXPECT_FALSE(alive) << "never collected";
    EXPECT_EQ(inv.item[1]->Ammo, c.slotAmmo + (c.credited ? 1 : 0));
  }
}

TEST_F(ThrownWeapons, DynamiteHitsEachEnemyInsideOnceAndNeverOneThatLeftNorTheCharacter) {
  floor();
  character({0.5f, 0.0f});
  settle();
  body().setConstraints(qb::RigidbodyConstraints::FreezeAll);
  DamageDummy& stays = dummy({1.0f, 0.6f}, {0.3f, 0.45f}, "Stays");
  stays.gameObject().addComponent<qb::BoxCollider>().setSize(qb::Vec2(0.6f, 0.6f));  // a second collider
  DamageDummy& leaves = dummy({-1.0f, 0.6f}, {0.3f, 0.45f}, "Leaves");
  for (DamageDummy* d : {&stays, &leaves})
    d->gameObject().getComponent<qb::Rigidbody>()->setBodyType(qb::BodyType::Kinematic);
  dynamite& stick = thrown<dynamite>(6, {0.0f, 0.5f}, 90.0f);
  stick.atk = 20.0f;
  pin(stick);
  seconds(1.0);
  // In and out again, twice, then gone before the fuse ends; the other leaves and comes back.
  leaves.transform().setPosition(qb::Vec3(-6.0f, 0.6f, 0.0f));
  steps(3);
  stays.transform().setPosition(qb::Vec3(6.0f, 0.6f, 0.0f));
  steps(3);
  stays.transform().setPosition(qb::Vec3(1.0f, 0.6f, 0.0f));
  const qb::Handle<qb::GameObject> alive = stick.gameObject().handle();
  const size_t pixelsBefore = livePixels();
  ASSERT_TRUE(stepUntil([&] { return !alive; }, 150));
  EXPECT_EQ(stays.hits, std::vector<float>{20.0f}) << "not hit exactly once";
  EXPECT_TRUE(leaves.hits.empty()) << "hit after it left the blast area";
  EXPECT_FLOAT_EQ(vitals().heath, 100.0f) << "the blast hurt the character";
  EXPECT_GE(livePixels() - pixelsBefore, 15u);
}

// The stick's own small body reports its pairs to the stick as well: an enemy that the stick
// lands on and rolls off is still inside the blast circle and must still be hit.
TEST_F(ThrownWeapons, AnEnemyLeavingTheSticksBodyButNotTheBlastIsStillHit) {
  floor();
  DamageDummy& d = dummy({0.0f, 0.6f});
  d.gameObject().getComponent<qb::Rigidbody>()->setBodyType(qb::BodyType::Kinematic);
  dynamite& stick = thrown<dynamite>(6, {0.0f, 0.6f}, 90.0f);  // inside the enemy's body at first
  stick.atk = 7.0f;
  pin(stick);
  steps(3);
  d.transform().setPosition(qb::Vec3(1.0f, 0.6f, 0.0f));  // off the stick, inside the 1.6 blast
  const qb::Handle<qb::GameObject> alive = stick.gameObject().handle();
  ASSERT_TRUE(stepUntil([&] { return !alive; }, 170));
  EXPECT_EQ(d.hits, std::vector<float>{7.0f});
}

TEST_F(ThrownWeapons, ABlastWithNobodyInsideStillBursts) {
  floor();
  dynamite& stick = thrown<dynamite>(7, {0.0f, 0.5f}, 0.0f);
  const qb::Handle<qb::GameObject> alive = stick.gameObject().handle();
  ASSERT_TRUE(stepUntil([&] { return !alive; }, 170));
  EXPECT_NEAR(world().now(), dynamite::kFuse, 0.05);
  EXPECT_GE(livePixels(), 25u) << "the bundle bursts 25 to 34 pixels";
  EXPECT_LE(livePixels(), 34u);
}

}  // namespace
}  // namespace game::test
