// Arrows, bullets and pellets in flight: damage through "BigRoom" colliders, the bursts, the
// first contact only, turning along the arc, and the 5 s lifetime.
#include <cmath>

#include "game/effects/DeathEffect.h"
#include "tests/game/player/PlayerAttackFixture.h"

namespace game::test {
namespace {

class ArrowTest : public AttackFixture {
 protected:
  size_t pixels() { return world().findObjectsOfType<DeathEffect>().size(); }
  /// A solid "BigRoom" wall (the kind axes stick in) that projectiles fly through; tall, so
  /// scattered pellets cross it too.
  void bigRoomWall(float x) { block("BigRoomWall", {x, 1.0f}, {0.4f, 12.0f}, kTerrain, "BigRoom"); }
};

TEST_F(ArrowTest, BigRoomCollidersHalveTheDamageAndOnlyTheBurstTellsPelletsApart) {
  struct Case {
    int walls;
    bool pellet;
    float damage;
    size_t pixels;
  };
  for (const Case c :
       {Case{0, false, 20.0f, 10}, Case{1, false, 10.0f, 10}, Case{2, false, 5.0f, 10}, Case{2, true, 5.0f, 4}}) {
    SCOPED_TRACE(::testing::Message() << c.walls << " walls, pellet " << c.pellet);
    host.reset();
    SetUp();
    for (int i = 0; i < c.walls; ++i) bigRoomWall(0.6f + 0.6f * static_cast<float>(i));
    DamageDummy& target = dummy({2.0f, 1.0f}, {0.3f, 12.0f});
    qb::Handle<arrow> h(&shot(3, {0.0f, 1.0f}, 0.0f, 20.0f, c.pellet));
    ASSERT_TRUE(stepUntil([&] { return !target.hits.empty(); }, 100));
    ASSERT_EQ(target.hits.size(), 1u);
    EXPECT_FLOAT_EQ(target.hits[0], c.damage);
    EXPECT_EQ(pixels(), c.pixels);
    steps();
    EXPECT_FALSE(h) << "the projectile is gone after its hit";
  }
}

TEST_F(ArrowTest, TwoEnemiesEnteredInTheSameStepTakeOneHit) {
  DamageDummy& first = dummy({1.0f, 1.0f}, {0.3f, 0.5f}, "First");
  DamageDummy& second = dummy({1.0f, 1.0f}, {0.3f, 0.5f}, "Second");
  shot(3, {0.0f, 1.0f}, 0.0f, 12.0f);
  ASSERT_TRUE(stepUntil([&] { return !first.hits.empty() || !second.hits.empty(); }, 100));
  steps(5);
  EXPECT_EQ(first.hits.size() + second.hits.size(), 1u);
}

TEST_F(ArrowTest, AProjectileThatHitsNothingIsGoneFiveSecondsAfterItsCreation) {
  qb::Handle<arrow> h(&shot(0, {0.0f, 1.0f}, 45.0f));
  const double born = world().now();
  ASSERT_TRUE(stepUntil([&] { return world().now() - born >= 4.9; }, 400));
  EXPECT_TRUE(h) << "still flying at 4.9 s";
  ASSERT_TRUE(stepUntil([&] { return !h; }, 10));
  EXPECT_NEAR(world().now() - born, 5.0, 0.05);
}

TEST_F(ArrowTest, ArrowsTurnAlongTheirArcAndBulletsKeepTheirOrientation) {
  arrow& bolt = shot(0, {0.0f, 5.0f}, 45.0f);
  arrow& bullet = shot(3, {0.0f, 8.0f}, 45.0f);
  arrow& up = shot(0, {-5.0f, 3.0f}, 90.0f);
  steps(75);  // 1.5 s: the arrow is past the top of its arc
  const qb::Vec2 v = bolt.rb->velocity();
  EXPECT_LT(v.y, 0.0f);
  EXPECT_NEAR(bolt.transform().eulerAngles().z, std::fmod(glm::degrees(std::atan2(v.y, v.x)) + 360.0f, 360.0f), 8.0f)
      << "pointing along its velocity (turned at most 0.05 s ago)";
  EXPECT_NEAR(bullet.transform().eulerAngles().z, 45.0f, 0.01f) << "a bullet never turns";

  // Shot straight up, the arrow comes down point first and stops turning for good.
  ASSERT_TRUE(stepUntil([&] { return up.lockRotate; }, 200));
  const float locked = up.transform().eulerAngles().z;
  EXPECT_GT(locked, 265.0f);
  EXPECT_LT(locked, 285.0f);
  up.rb->setVelocity({3.0f, -1.0f});  // whatever it meets now, it no longer turns
  steps(10);
  EXPECT_EQ(up.transform().eulerAngles().z, locked);
}

}  // namespace
}  // namespace game::test
