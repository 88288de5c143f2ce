// The witch and her fireball from their templates: the facing rule (rotation 0 faces a character
// on her left), the cast that still launches after the character left, the fireball's 10 on the
// character and its two-colour burst, a fireball blocked by a swing, and one that times out clean.
#include "engine/render/Camera.h"
#include "game/enemies/Witch_AI.h"
#include "game/enemies/fire.h"
#include "game/enemies/skeleton_AI.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::test {
namespace {

// Builds a witch, a character or a lone fireball and steps the world until the state under test
// appears. witchAt keeps her object in go_ so that a test can read its rotation or destroy it, and
// fireballs() counts the live fire components, which the waits poll. Where a test needs her to
// have a target, the character is placed before she is.
class WitchTest : public EnemyFixture {
 protected:
  Witch_AI& witchAt(qb::Vec2 feet) {
    go_ = &skeletonAt("templates/witch.json", feet);
    return *go_->getComponent<Witch_AI>();
  }
  size_t fireballs() const { return host->world().findObjectsOfType<fire>().size(); }
  qb::GameObject* go_ = nullptr;
};

// Their areas (7 units for the witch, 6 for a ghost) are wider than the dungeon's view: an enemy
// the player cannot see starts no cast and no summoning.
TEST_F(WitchTest, WitchesAndGhostsStartOnlyWhenTheViewShowsThem) {
  struct Case {
    const char* tpl;
    float cameraX;  // the view is 3 units tall, about 5.3 wide, around (cameraX, 0.5)
    bool starts;
  };
  const Case cases[] = {{"templates/witch.json", 0.0f, true},
                        {"templates/witch.json", -3.3f, false},
                        {"templates/ghost.json", 0.0f, true},
                        {"templates/ghost.json", -3.3f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tpl << ", view at " << c.cameraX);
    world().clear();
    floor();
    qb::GameObject& cam = world().createObject("Camera");
    cam.transform().setPosition(qb::Vec3(c.cameraX, 0.5f, 0.0f));
    cam.addComponent<qb::Camera>().viewHeight = 3.0f;
    character({-2.4f, 0.0f});
    settle();
    body().setConstraints(qb::RigidbodyConstraints::FreezeAll);
    qb::GameObject& enemy = skeletonAt(c.tpl, {0.0f, 0.0f});
    if (auto* rb = enemy.getComponent<qb::Rigidbody>()) rb->setConstraints(qb::RigidbodyConstraints::FreezeAll);
    seconds(1.5);
    const bool started = fireballs() > 0 || !host->world().findObjectsOfType<skeleton_AI>().empty();
    EXPECT_EQ(started, c.starts);
  }
}

TEST_F(WitchTest, FacesTheCharacterInHerOwnSenseAndAimsAtIt) {
  floor();
  struct Case {
    float playerX;
    bool movingRight;
    float yaw;
    float shotDir;
  };
  // With the witch at x = 0, a character at -2 gives movingRight true, yaw 0 and a shot toward -x;
  // one at 2 gives false, -180 and +x.
  for (const Case c : {Case{-2.0f, true, 0.0f, -1.0f}, Case{2.0f, false, -180.0f, 1.0f}}) {
    SCOPED_TRACE(c.playerX);
    character({c.playerX, 0.0f});
    settle();
    body().setConstraints(qb::RigidbodyConstraints::FreezeAll);
    Witch_AI& w = witchAt({0.0f, 0.0f});
    steps(3);
    EXPECT_EQ(w.movingRight, c.movingRight);
    EXPECT_NEAR(go_->transform().localEulerAngles().y, c.yaw, 1e-3f);
    ASSERT_TRUE(stepUntil([&] { return fireballs() > 0; }, 60)) << "no fireball";
    fire* f = host->world().findObjectOfType<fire>();
    steps();
    // Multiplying by shotDir checks side and speed at once: -10 times -1 is 10 and passes, while
    // 10 times -1 is -10 and fails.
    EXPECT_GT(f->rb->velocity().x * c.shotDir, 9.0f) << "the fireball flies away from the character";
    world().destroy(go_);
    world().destroy(&object());
    // A fireball left over from the first case would end the second case's wait at once.
    for (auto* b : host->world().findObjectsOfType<fire>()) world().destroy(&b->gameObject());
    steps();
  }
}

TEST_F(WitchTest, ACastStillLaunchesAfterTheCharacterLeftAndTheFireballHitsForTen) {
  floor();
  character({-2.0f, 0.0f});
  settle();
  Witch_AI& w = witchAt({0.0f, 0.0f});
  ASSERT_TRUE(stepUntil([&] { return !w.atkAllow; }, 5));
  const double cast = world().now();
  object().transform().setPosition(qb::Vec3(-30.0f, kFeet, 0.0f));  // gone at once
  ASSERT_TRUE(stepUntil([&] { return fireballs() > 0; }, 60));
  EXPECT_NEAR(world().now() - cast, Witch_AI::kCast, 0.03);

  // Back in its path: exactly 10, and a burst of two colours (10 to 20 pixels).
  fire* f = host->world().findObjectOfType<fire>();
  // She cast toward -x, so half a unit to the left puts the character ahead of the fireball.
  object().transform().setPosition(qb::Vec3(f->transform().position().x - 0.5f, f->transform().position().y, 0.0f));
  body().setConstraints(qb::RigidbodyConstraints::FreezeAll);
  const size_t before = pixels();
  ASSERT_TRUE(stepUntil([&] { return vitals().heath < 100.0f; }, 20));
  EXPECT_FLOAT_EQ(vitals().heath, 90.0f);
  EXPECT_GE(pixels() - before, 10u);
  EXPECT_LE(pixels() - before, 20u);
  steps();
  EXPECT_EQ(fireballs(), 0u);
}

TEST_F(WitchTest, ASwingBlocksAFireballAndAnUnspentOneVanishesWithoutPixels) {
  floor();
  qb::GameObject* ball = world().instantiate(*qb::Template::get("templates/fireball.json"), qb::Vec3(0.0f, 1.0f, 0.0f),
                                             qb::Vec3(0.0f, 0.0f, 180.0f));
  qb::GameObject& blade = block("Blade", {-1.0f, 1.0f}, {0.3f, 0.3f}, 8, "BigRoom");
  blade.getComponent<qb::BoxCollider>()->setTrigger(true);
  blade.addComponent<qb::Rigidbody>().setBodyType(qb::BodyType::Kinematic);
  // The handle turns false once the object is destroyed, where the raw pointer would dangle.
  const qb::Handle<qb::GameObject> h = ball->handle();
  ASSERT_TRUE(stepUntil([&] { return !h; }, 30)) << "the swing did not stop the fireball";
  EXPECT_GE(pixels(), 10u);

  qb::GameObject* lone = world().instantiate(*qb::Template::get("templates/fireball.json"), qb::Vec3(5.0f, 3.0f, 0.0f));
  const qb::Handle<qb::GameObject> h2 = lone->handle();
  // 4.9 s and then 0.2 s more bracket the 5 s lifetime.
  seconds(4.9);
  EXPECT_TRUE(h2);
  const size_t before = pixels();
  seconds(0.2);
  EXPECT_FALSE(h2) << "still flying after 5 s";
  EXPECT_LE(pixels(), before) << "a fireball that timed out burst";
}

TEST_F(WitchTest, DiesWithTwoDreams) {
  floor();
  dreamRegistry();
  Witch_AI& w = witchAt({3.0f, 0.0f});
  steps();
  // 34 points must not bring out the dreams; two more hits of 1 make the total 36 and they drop.
  // Three calls yield only two numbers, so one of them must show none.
  w.Damage(34.0f);
  EXPECT_EQ(dreams(), 0u);
  w.Damage(1.0f);
  w.Damage(1.0f);
  EXPECT_EQ(dreams(), 2u);
  EXPECT_EQ(numbers(), 2u);
  EXPECT_GE(pixels(), 10u);
  EXPECT_LE(pixels(), 29u);
}

}  // namespace
}  // namespace game::test
