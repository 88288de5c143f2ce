// The green guy from its template: the touch's even damage between a leap and its recharge, the
// sight ray that charges and leaps, turning at a ledge while patrolling, what the patrol's probes
// meet, a chase that goes on when the return to patrolling falls due, and a death with three
// bursts and three dreams.
#include <set>

#include "game/enemies/GreenGuy_AI.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::test {
namespace {

class GreenGuyTest : public EnemyFixture {
 protected:
  GreenGuy_AI& guyAt(qb::Vec2 feet, bool faceLeft = false) {
    go_ = &skeletonAt("templates/green_guy.json", {feet.x, feet.y - kFeet + 0.2f});
    GreenGuy_AI* g = go_->getComponent<GreenGuy_AI>();
    EXPECT_NE(g, nullptr);
    if (faceLeft) g->flip();
    return *g;
  }
  qb::GameObject* go_ = nullptr;
};

TEST_F(GreenGuyTest, TouchDealsFiveToNineAndAnEvenTenToEighteenBeforeTheLeapRecharges) {
  floor();
  character({-5.0f, 0.0f});
  GreenGuy_AI& g = guyAt({5.0f, 0.0f});
  steps();
  std::set<int> plain, afterLeap;
  for (int i = 0; i < 400; ++i) {
    const bool leapt = i % 2 == 1;
    g.jumpSkill = !leapt;
    g.attackAllow = true;
    vitals().heath = 100000.0f;
    g.onTriggerStay(bodyCollider());
    const float taken = 100000.0f - vitals().heath;
    (leapt ? afterLeap : plain).insert(static_cast<int>(taken));
    EXPECT_FALSE(g.attackAllow) << "a touch left the latch armed";
  }
  EXPECT_EQ(plain, (std::set<int>{5, 6, 7, 8, 9}));
  EXPECT_EQ(afterLeap, (std::set<int>{10, 12, 14, 16, 18}));
}

TEST_F(GreenGuyTest, SeesTheCharacterAheadChargesAndLeapsButNotBehindIt) {
  floor();
  character({4.0f, 0.0f});
  settle();
  body().setConstraints(qb::RigidbodyConstraints::FreezeAll);
  GreenGuy_AI& g = guyAt({0.0f, 0.0f});
  steps(2);
  ASSERT_TRUE(g.movingRight);
  EXPECT_TRUE(g.playerFounded) << "4 units straight ahead, the sight ray missed the character";
  EXPECT_GE(g.speed, 2.0f);
  EXPECT_LE(g.speed, 3.0f);
  EXPECT_FALSE(g.jumpSkill) << "4 units away (2.5 or more) with the leap ready, it did not leap";
  EXPECT_GT(g.force.y, 99.0f);
  EXPECT_GT(g.force.x, 99.0f);
  steps();
  EXPECT_GT(go_->getComponent<qb::Rigidbody>()->velocity().y, 0.5f) << "the leap did not lift it";

  // The same guy turned away sees nothing and patrols at 0.5.
  GreenGuy_AI& other = guyAt({8.0f, 0.0f});
  steps();
  if (!other.movingRight) other.flip();  // the patrol may have turned it: face away from x 4
  other.firstTime = false;               // and forget any glimpse it had while turned
  other.playerFounded = false;
  steps(2);
  EXPECT_FALSE(other.playerFounded);
  EXPECT_FLOAT_EQ(other.speed, GreenGuy_AI::kPatrolSpeed);
}

TEST_F(GreenGuyTest, PatrolTurnsBackAtTheLedgeOfAShortPlatform) {
  block("Ledge", {0.0f, -0.5f}, {3.0f, 1.0f});  // a 3-unit block with a drop on both sides
  GreenGuy_AI& g = guyAt({0.0f, 0.0f});
  character({-12.0f, 5.0f});
  body().setConstraints(qb::RigidbodyConstraints::FreezeAll);  // far away, out of sight, in the air
  for (int i = 0; i < 60 * 20; ++i) {                          // 20 s of patrolling
    g.move = true;                                             // keep it walking, pauses aside
    steps();
    ASSERT_LT(std::abs(go_->transform().position().x), 1.6f) << "walked off the ledge at step " << i;
  }
}

// The ledge and wall probes meet solid colliders on every layer but the one rays ignore: ground
// ahead on any such layer keeps the guy walking, anything solid just ahead turns it, and trigger
// areas are neither.
TEST_F(GreenGuyTest, PatrolProbesMeetSolidCollidersOnEveryLayerButTheOneRaysIgnore) {
  constexpr int kDefault = 0, kIgnoreRays = 2, kPixel = 4, kEnemy = 9;
  struct Case {
    const char* what;
    bool wall;  // a block just past the probe point; else the ground ahead of the front foot
    int layer;  // -1: nothing there
    bool trigger;
    bool turns;
  };
  const Case cases[] = {
      {"terrain ahead", false, kTerrain, false, false},
      {"default-layer ground", false, kDefault, false, false},
      {"a chest's foot to stand on", false, kItemLayer, false, false},
      {"another enemy's back", false, kEnemy, false, false},
      {"death pixels", false, kPixel, false, false},
      {"nothing: a ledge", false, -1, false, true},
      {"only the layer rays ignore", false, kIgnoreRays, false, true},
      {"only a trigger area", false, kTerrain, true, true},
      {"a terrain wall", true, kTerrain, false, true},
      {"a chest", true, kItemLayer, false, true},
      {"another enemy", true, kEnemy, false, true},
      {"a dream lying there", true, kPixel, false, true},
      {"a wall on the layer rays ignore", true, kIgnoreRays, false, false},
      {"a trigger area", true, kTerrain, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world().clear();
    // The guy stands on terrain that ends under its front foot (x 0.1); the probe point is at
    // x 0.2, a little above the floor.
    block("Floor", {-3.0f, -0.5f}, {6.2f, 1.0f});
    if (!c.wall && c.layer >= 0) {
      qb::GameObject& ahead = block("Ahead", {1.6f, -0.05f}, {3.0f, 0.1f}, c.layer);
      ahead.getComponent<qb::BoxCollider>()->setTrigger(c.trigger);
    }
    if (c.wall) {
      block("Ground", {1.6f, -0.5f}, {3.0f, 1.0f});
      qb::GameObject& wall = block("Wall", {0.27f, 0.1f}, {0.06f, 0.2f}, c.layer);
      wall.getComponent<qb::BoxCollider>()->setTrigger(c.trigger);
    }
    GreenGuy_AI& g = guyAt({0.0f, 0.0f});
    character({-30.0f, 5.0f});
    body().setConstraints(qb::RigidbodyConstraints::FreezeAll);  // far away, out of sight
    steps();
    if (!g.movingRight) g.flip();  // the patrol's first draw may have turned it
    g.move = false;
    steps();
    EXPECT_EQ(!g.movingRight, c.turns);
  }
}

TEST_F(GreenGuyTest, AChasingGuyKeepsChasingWhenNormalMoveFalls) {
  floor();
  character({3.0f, 0.0f});
  GreenGuy_AI& g = guyAt({0.0f, 0.0f});
  steps();
  g.firstTime = true;  // seen before, now chasing
  g.move = true;
  g.checkFirstTime = false;
  g.normalMove();
  EXPECT_TRUE(g.checkFirstTime);
  EXPECT_TRUE(g.firstTime) << "a walking guy went back to patrolling";
  g.move = false;
  g.normalMove();
  EXPECT_FALSE(g.firstTime) << "a standing guy did not go back to patrolling";
  EXPECT_TRUE(g.move);
}

TEST_F(GreenGuyTest, DiesOnceWithThreeBurstsAndThreeDreams) {
  floor();
  dreamRegistry();
  GreenGuy_AI& g = guyAt({0.0f, 0.0f});
  const qb::Handle<qb::GameObject> alive = go_->handle();
  steps();
  g.Damage(64.0f);
  EXPECT_EQ(numbers(), 1u);
  EXPECT_EQ(dreams(), 0u);
  g.Damage(500.0f);
  g.Damage(5.0f);  // the same frame: dead already
  EXPECT_EQ(numbers(), 2u) << "a hit on a dead guy showed a number";
  EXPECT_EQ(dreams(), 3u);
  EXPECT_GE(pixels(), 25u);
  EXPECT_LE(pixels(), 47u);
  EXPECT_EQ(countNamed("GreenGuyRemains"), 1u) << "no death animation left behind";
  steps();
  EXPECT_FALSE(static_cast<bool>(alive));
}

}  // namespace
}  // namespace game::test
