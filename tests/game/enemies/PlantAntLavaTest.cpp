// The rooted and crawling kinds and the lava pool, from their templates: a plant's bite landing
// after the character left within 0.4 s, pushing it away from the plant whichever way the plant
// faces, the same bite every time; the ant's 0.4 box, its stop the moment the character leaves;
// lava killing through the damage contract once on entering and swallowing everything else.
#include <set>

#include "engine/render/WorldText.h"
#include "game/enemies/Ant_AI.h"
#include "game/enemies/lava.h"
#include "game/enemies/piranhaplant_AI.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::test {
namespace {

class PlantTest : public EnemyFixture {
 protected:
  // go_ is overwritten by each call, so a looping test destroys the old plant itself.
  piranhaplant_AI& plantAt(qb::Vec2 feet) {
    go_ = &skeletonAt("templates/piranha_plant.json", feet);
    return *go_->getComponent<piranhaplant_AI>();
  }
  qb::GameObject* go_ = nullptr;
};

TEST_F(PlantTest, BitesAfterTheCharacterLeftAndPushesItAwayWhicheverWayItFaces) {
  floor();
  std::set<float> strengths;
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const float side = i % 2 ? 1.0f : -1.0f;  // the character comes from the left, then the right
    character({side * 0.35f, 0.0f});
    settle();
    piranhaplant_AI& p = plantAt({0.0f, 0.0f});
    ASSERT_TRUE(stepUntil([&] { return !p.atkAllow; }, 5)) << "no snap at the touch";
    const double snap = world().now();
    object().transform().setPosition(qb::Vec3(side * 1.2f, kFeet, 0.0f));  // out of reach at once
    ASSERT_TRUE(stepUntil([&] { return vitals().heath < 100.0f; }, 30));
    EXPECT_NEAR(world().now() - snap, 0.4, 0.03);
    EXPECT_FLOAT_EQ(100.0f - vitals().heath, p.dame);
    EXPECT_GE(p.dame, 3.0f);
    EXPECT_LE(p.dame, 9.0f);
    strengths.insert(p.dame);
    steps();
    EXPECT_GT(body().velocity().x * side, 1.0f)
        << "not pushed away from the plant (yaw " << go_->transform().localEulerAngles().y << ")";
    world().destroy(go_);
    world().destroy(&object());
    steps();
  }
  EXPECT_GT(strengths.size(), 1u) << "every plant drew the same bite";
}

TEST_F(PlantTest, EveryBiteOfOnePlantIsTheSame) {
  floor();
  character({0.3f, 0.0f});
  settle();
  body().setConstraints(qb::RigidbodyConstraints::FreezeAll);
  piranhaplant_AI& p = plantAt({0.0f, 0.0f});
  seconds(3.3);
  EXPECT_FLOAT_EQ(100.0f - vitals().heath, 3.0f * p.dame)
      << "three bites (0.4, 1.42, 2.44 s) in 3.3 s, each the plant's own";
}

class AntTest : public EnemyFixture {
 protected:
  // Takes the height of the ground under the ant; its origin goes 0.125 above that, so a floor at
  // 0 gives y 0.125.
  Ant_AI& antAt(qb::Vec2 at) {
    go_ = world().instantiate(*qb::Template::get("templates/ant.json"), qb::Vec3(at.x, at.y + 0.125f, 0.0f));
    return *go_->getComponent<Ant_AI>();
  }
  qb::GameObject* go_ = nullptr;
};

TEST_F(AntTest, BitesForFiveEveryHalfSecondOnlyInsideItsBox) {
  floor();
  struct Case {
    const char* what;
    qb::Vec2 feet;
    int bites;
  };
  // 1.3 s inside the area: bites at once, at 0.5 and at 1.0 when within the box.
  for (const Case c : {Case{"beside it", {0.3f, 0.0f}, 3}, Case{"high above it", {0.0f, 0.45f}, 0}}) {
    SCOPED_TRACE(c.what);
    character(c.feet);
    body().setConstraints(qb::RigidbodyConstraints::FreezeAll);
    Ant_AI& a = antAt({0.0f, 0.0f});
    go_->getComponent<qb::Rigidbody>()->setConstraints(
        qb::RigidbodyConstraints::FreezeAll);  // it stays put: only the box counts
    steps();
    ASSERT_TRUE(a.walk);
    seconds(1.3);
    EXPECT_FLOAT_EQ(100.0f - vitals().heath, 5.0f * c.bites);
    world().destroy(go_);
    world().destroy(&object());
    steps();
  }
}

TEST_F(AntTest, StopsTheMomentTheCharacterLeavesAndWalksAgainWhenItReturns) {
  floor();
  character({-2.0f, 0.0f});
  settle();
  Ant_AI& a = antAt({0.0f, 0.0f});
  steps(10);
  ASSERT_TRUE(a.walk);
  EXPECT_FALSE(a.movingRight);
  const float x0 = go_->transform().position().x;
  EXPECT_LT(x0, -0.15f) << "it did not walk toward the character";
  object().transform().setPosition(qb::Vec3(-10.0f, kFeet, 0.0f));
  // The ant gets two steps to notice the departure; x1 is read after them, so the check covers
  // only movement after the stop.
  steps(2);
  EXPECT_FALSE(a.walk);
  const float x1 = go_->transform().position().x;
  steps(20);
  EXPECT_NEAR(go_->transform().position().x, x1, 1e-4f) << "it kept walking";
  // Measured from where the ant stopped: 1.5 units is closer than the 2 units at which it first
  // started walking.
  object().transform().setPosition(qb::Vec3(x1 - 1.5f, kFeet, 0.0f));
  steps(2);
  EXPECT_TRUE(a.walk);
}

class LavaTest : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    // Centred at -1.5 and 1 high, so its top lies at -1, below the pool's origin at -0.6; falling
    // objects meet the lava before the bed.
    block("Floor", {0.0f, -1.5f}, {40.0f, 1.0f});  // the pool's bed, 1 below the surface
    pool_ = world().instantiate(*qb::Template::get("templates/lava.json"), qb::Vec3(0.0f, -0.6f, 0.0f));
    dreamRegistry();
  }
  qb::GameObject* pool_ = nullptr;
};

TEST_F(LavaTest, KillsTheCharacterAndEnemiesOnceOnEnteringAndSwallowsTheRest) {
  character({0.0f, 1.0f});
  qb::GameObject* ant = world().instantiate(*qb::Template::get("templates/ant.json"), qb::Vec3(0.5f, 0.5f, 0.0f));
  qb::GameObject& loose = world().createObject("Loose");  // a dream, a weapon: anything else
  loose.transform().setPosition(qb::Vec3(-0.5f, 0.3f, 0.0f));
  loose.setLayer(kItemLayer);
  loose.addComponent<qb::BoxCollider>().setSize(qb::Vec2(0.1f, 0.1f));
  loose.addComponent<qb::Rigidbody>();
  // Handles turn false once their object is removed, so they can be tested where the raw pointers
  // would dangle.
  const qb::Handle<qb::GameObject> antAlive = ant->handle(), looseAlive = loose.handle();
  // A child object of the character: the rule that swallows everything else must not apply to it.
  const qb::Handle<qb::GameObject> pivot = object().transform().find("WeaponPivot")->gameObject().handle();
  ASSERT_TRUE(stepUntil([&] { return !antAlive && !looseAlive && vitals().heath <= 0.0f; }, 100));
  EXPECT_TRUE(pivot) << "the lava removed a part of the character";
  // Exactly one also means that neither the character's death nor the loose object showed a
  // number.
  EXPECT_EQ(numbers(), 1u) << "the ant's hit shows one number";
  EXPECT_EQ(dreams(), 1u) << "the ant's own death drop, nothing more";
}

TEST_F(LavaTest, OnlyEnteringCountsAndAnEnemyWithoutAReceiverIsLeftAlone) {
  qb::GameObject& mute = world().createObject("Mute");
  mute.setTag("Enemy");
  mute.setLayer(9);
  mute.transform().setPosition(qb::Vec3(0.0f, -0.8f, 0.0f));
  mute.addComponent<qb::BoxCollider>().setSize(qb::Vec2(0.2f, 0.2f));
  mute.addComponent<qb::Rigidbody>().setBodyType(qb::BodyType::Kinematic);
  qb::GameObject* ant = world().instantiate(*qb::Template::get("templates/ant.json"), qb::Vec3(3.0f, -0.8f, 0.0f));
  Ant_AI* a = ant->getComponent<Ant_AI>();
  const qb::Handle<qb::GameObject> muteAlive = mute.handle(), antAlive = ant->handle();
  steps(5);
  EXPECT_TRUE(muteAlive) << "an enemy without a receiver was removed";
  ASSERT_TRUE(antAlive);
  ant->getComponent<qb::Rigidbody>()->setBodyType(qb::BodyType::Kinematic);
  ant->transform().setPosition(qb::Vec3(0.3f, -0.8f, 0.0f));
  steps();
  // The lava's kill removes the ant at the end of the frame: read its flag only while it lives.
  ASSERT_TRUE(!antAlive || a->isdead);
  EXPECT_EQ(numbers(), 1u);
  ASSERT_NE(NumDame::myText, nullptr);
  EXPECT_EQ(NumDame::myText->text, "9999999");
}

}  // namespace
}  // namespace game::test
