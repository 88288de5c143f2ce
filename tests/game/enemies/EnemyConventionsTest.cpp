// The shared enemy pieces on their own: facing and turning, recognising the character's body,
// bursts a..b, dreams without a registry, and the small health holder Enemy.
#include "engine/physics/BoxCollider.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyConventions.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::test {
namespace {

using EnemyConventions = EnemyFixture;

// Each case runs with both half turns. turnToward gets the walker's x (0), the target's x and a
// callback, and does the turning through that callback, so the flip counter shows whether it
// acted.
TEST_F(EnemyConventions, TurningTowardThePlayerFlipsOnlyWhenItFacesAway) {
  struct Case {
    float targetX;
    bool startRight;
    bool endRight;
  };
  const Case cases[] = {
      {-1.0f, true, false}, {1.0f, true, true},    {0.0f, true, true},  // equal x: no turn
      {1.0f, false, true},  {-1.0f, false, false}, {0.0f, false, false},
  };
  for (float halfTurn : {180.0f, -180.0f}) {
    for (const Case& c : cases) {
      qb::GameObject& g = world().createObject("Walker");
      bool right = true;
      // A left-facing start comes from one real flip, which keeps the flag and the transform in
      // agreement before the turn under test.
      if (!c.startRight) enemy::flip(g.transform(), right, halfTurn);
      int flips = 0;
      enemy::turnToward(0.0f, c.targetX, right, [&] {
        enemy::flip(g.transform(), right, halfTurn);
        ++flips;
      });
      SCOPED_TRACE(testing::Message() << "half turn " << halfTurn << ", target x " << c.targetX << ", start right "
                                      << c.startRight);
      EXPECT_EQ(right, c.endRight);
      EXPECT_LE(flips, 1);
      // Either half turn faces the object's own right axis to the world's left.
      EXPECT_NEAR(g.transform().right().x, c.endRight ? 1.0f : -1.0f, 1e-5f);
      // The sign of the half turn has to survive: with -180 a left-facing walker reads -180, not
      // 180. Turning back reads 0, not a full 360.
      EXPECT_NEAR(g.transform().localEulerAngles().y, c.endRight ? 0.0f : halfTurn, 1e-5f);
      world().destroy(&g);
    }
  }
}

TEST_F(EnemyConventions, WalkingFollowsTheFacing) {
  qb::GameObject& g = world().createObject("Walker");
  bool right = true;
  // The step is speed times time: 0.5 * 0.02 = 0.01 to the right. After the flip, 0.5 * 0.04 =
  // 0.02 to the left takes x from 0.01 to -0.01.
  const qb::Vec3 step = enemy::walkForward(g.transform(), 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(step.x, 0.01f);
  EXPECT_NEAR(g.transform().position().x, 0.01f, 1e-6f);
  enemy::flip(g.transform(), right, 180.0f);
  enemy::walkForward(g.transform(), 0.5f, 0.04f);
  EXPECT_NEAR(g.transform().position().x, -0.01f, 1e-6f);
}

TEST_F(EnemyConventions, OnlyTheCharactersSolidBodyCountsAsThePlayer) {
  struct Case {
    const char* tag;
    bool trigger;
    bool player;
  };
  // Both conditions count: a trigger tagged "Player" fails, and so does a solid collider with
  // another tag.
  const Case cases[] = {
      {"Player", false, true}, {"Player", true, false}, {"otherPartOfPlayer", false, false}, {"Enemy", false, false}};
  for (const Case& c : cases) {
    qb::GameObject& g = world().createObject("Other");
    g.setTag(c.tag);
    auto& box = g.addComponent<qb::BoxCollider>();
    box.setTrigger(c.trigger);
    EXPECT_EQ(enemy::isPlayerBody(box), c.player) << c.tag << (c.trigger ? " trigger" : " solid");
  }
}

TEST_F(EnemyConventions, ABurstHasAtLeastAAndAtMostBPixels) {
  struct Case {
    int a, b;
  };
  // The 7..7 case has no room to vary, so each of its bursts must make exactly 7 pixels.
  for (const Case& c : {Case{10, 24}, Case{5, 9}, Case{7, 7}}) {
    int lowest = 1000, highest = -1;
    for (int i = 0; i < 40; ++i) {
      // Pixels from earlier bursts stay in the world until the clear below, so only the difference
      // belongs to this burst.
      const size_t before = pixels();
      const int n = enemy::spawnBurst(world(), {0.0f, 1.0f}, c.a, c.b, qb::Color(0.2f, 0.2f, 0.2f, 1.0f));
      EXPECT_EQ(pixels() - before, static_cast<size_t>(n)) << "the count does not match the pixels made";
      lowest = std::min(lowest, n);
      highest = std::max(highest, n);
    }
    SCOPED_TRACE(testing::Message() << "burst " << c.a << ".." << c.b);
    EXPECT_GE(lowest, c.a);
    EXPECT_LE(highest, c.b);
    // A fresh draw before every pixel ends most bursts early: the low end turns up often.
    EXPECT_EQ(lowest, c.a);
    world().clear();
  }
}

TEST_F(EnemyConventions, NoDreamsWithoutARegistry) {
  // dreamRegistry() is not called in this test, so both drop functions must report 0 instead of
  // the requested amounts.
  EXPECT_EQ(enemy::dropDreams(world(), {0.0f, 0.0f}, 3), 0);
  EXPECT_EQ(enemy::dropDreamLoop(world(), {0.0f, 0.0f}, 6, 10), 0);
}

TEST_F(EnemyConventions, EnemyHealthGoesBothWaysAndOnlyZeroOrLessRemoves) {
  struct Case {
    int hit;
    int heathAfter;
    bool removed;
  };
  // Health starts at 100 and is clamped at neither end: a hit of -20 heals to 120, and 250 leaves
  // -150. At 99 the holder survives with 1.
  const Case cases[] = {{-20, 120, false}, {99, 1, false}, {100, 0, true}, {250, -150, true}};
  for (const Case& c : cases) {
    qb::GameObject& g = world().createObject("Holder");
    auto& e = g.addComponent<Enemy>();
    e.TakeDamage(c.hit);
    EXPECT_EQ(e.heath, c.heathAfter);
    // Removal is only pending after a lethal hit, which is why the component's health can still be
    // read above.
    EXPECT_EQ(g.destroyPending(), c.removed) << "hit " << c.hit;
  }
}

}  // namespace
}  // namespace game::test
