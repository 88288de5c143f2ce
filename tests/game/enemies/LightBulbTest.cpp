// The light bulb from its template: a hit of 0.9 showing its number and taking nothing; ten
// charge steps of 0.1 s from intensity 1 to the flash through the global light; the glow settling
// back once the character leaves; one dream from the flash and from a weapon's kill alike.
#include "engine/render/Light2D.h"
#include "game/effects/GlobalLight.h"
#include "game/enemies/EnemyAI_LightBulb.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::test {
namespace {

class LightBulbTest : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    global_ = world().instantiate(*qb::Template::get("templates/global_light.json"), qb::Vec3(0.0f));
    floor();
    dreamRegistry();
  }
  EnemyAI_LightBulb& bulbAt(qb::Vec2 at) {
    go_ = world().instantiate(*qb::Template::get("templates/light_bulb.json"), qb::Vec3(at, 0.0f));
    alive_ = go_->handle();
    return *go_->getComponent<EnemyAI_LightBulb>();
  }
  float globalIntensity() const { return global_->getComponent<qb::Light2D>()->intensity; }
  qb::GameObject* global_ = nullptr;
  qb::GameObject* go_ = nullptr;
  qb::Handle<qb::GameObject> alive_;
};

TEST_F(LightBulbTest, AHitBelowOneShowsItsNumberAndTakesNothing) {
  character({-8.0f, 0.0f});
  EnemyAI_LightBulb& b = bulbAt({3.0f, 1.0f});
  steps();
  b.Damage(0.9f);
  EXPECT_EQ(b.heath, 10);
  EXPECT_EQ(numbers(), 1u);
  b.Damage(9.9f);  // 9 taken
  EXPECT_EQ(b.heath, 1);
  EXPECT_TRUE(alive_);
  b.Damage(1.0f);
  EXPECT_TRUE(b.isdead);
  EXPECT_EQ(dreams(), 1u) << "a weapon's kill drops one dream";
  EXPECT_FLOAT_EQ(globalIntensity(), 1.0f) << "a weapon's kill flashed the scene";
  b.Damage(3.0f);
  EXPECT_EQ(numbers(), 4u) << "the number shows even on a dead bulb";
  EXPECT_EQ(dreams(), 1u);
}

TEST_F(LightBulbTest, TenChargeStepsFromOneThenTheFlashAndOneDream) {
  character({0.0f, 0.0f});
  settle();
  body().setConstraints(qb::RigidbodyConstraints::FreezeAll);
  EnemyAI_LightBulb& b = bulbAt({0.3f, 0.3f});
  go_->getComponent<qb::Rigidbody>()->setConstraints(qb::RigidbodyConstraints::FreezeAll);
  const qb::Light2D* own = b.mylight.get();
  ASSERT_NE(own, nullptr);
  ASSERT_TRUE(stepUntil([&] { return b.state == EnemyAI_LightBulb::kCharge; }, 5));
  int rises = 0;
  float last = own->intensity;
  const double start = world().now();
  ASSERT_TRUE(stepUntil(
      [&] {
        if (!alive_ || b.isdead) return true;
        if (own->intensity > last + 0.1f) ++rises;
        last = own->intensity;
        return false;
      },
      200));
  EXPECT_EQ(rises, 9) << "nine visible rises, the tenth is the burst";
  // A step acts once the game time is past its 0.1 s: 0.12 s apart at 0.02 s physics steps.
  EXPECT_NEAR(world().now() - start, 1.2, 0.1) << "about a second of contact";
  EXPECT_GT(globalIntensity(), 15.0f) << "no scene-wide flash";
  EXPECT_EQ(dreams(), 1u);
}

TEST_F(LightBulbTest, AGlowLeftBehindDimsAtEachPushToAtMostOne) {
  character({-10.0f, 0.0f});
  EnemyAI_LightBulb& b = bulbAt({0.0f, 1.0f});
  steps();
  b.mylight->intensity = 2.6f;
  b.state = EnemyAI_LightBulb::kRoam;
  seconds(8.0);
  EXPECT_GT(b.mylight->intensity, 0.7f);
  EXPECT_LE(b.mylight->intensity, 1.0f);
  EXPECT_FALSE(b.isdead);
}

TEST_F(LightBulbTest, TheEyeBoxIsNarrowAndTallAndSendsItAfterTheCharacter) {
  struct Case {
    qb::Vec2 bulb;  // the character stands at the origin
    bool sees;
  };
  // The eye box is 1 wide and 3 tall: it sees a character below or above, not one to the side.
  const Case cases[] = {{{0.3f, 1.6f}, true}, {{-0.4f, 1.1f}, true}, {{1.2f, 0.3f}, false}, {{0.0f, 2.6f}, false}};
  for (const Case& c : cases) {
    world().clear();
    floor();
    dreamRegistry();
    character({0.0f, 0.0f});
    settle();
    body().setConstraints(qb::RigidbodyConstraints::FreezeAll);
    EnemyAI_LightBulb& b = bulbAt(c.bulb);
    go_->getComponent<qb::Rigidbody>()->setConstraints(qb::RigidbodyConstraints::FreezeAll);
    EXPECT_EQ(stepUntil([&] { return b.state == EnemyAI_LightBulb::kFollow; }, 10), c.sees)
        << c.bulb.x << ", " << c.bulb.y;
  }
}

TEST_F(LightBulbTest, TheCharactersBodyNeverLiftsItOutOfReach) {
  character({0.0f, 0.0f});
  settle();
  const float mid = object().transform().position().y;
  EnemyAI_LightBulb& b = bulbAt({0.0f, mid + 0.75f});
  steps();
  // Jump into it from below, again and again; the glow area is left out of it (a burst would end
  // the test), only the bodies meet.
  for (auto& c : go_->transform().find("Senses")->gameObject().components())
    if (auto* col = dynamic_cast<qb::Collider*>(c.get())) col->setEnabled(false);
  for (int i = 0; i < 6; ++i) {
    object().transform().setPosition(qb::Vec3(go_->transform().position().x, mid, 0.0f));
    body().setVelocity(qb::Vec2(0.0f, 6.0f));
    seconds(0.8);
  }
  ASSERT_TRUE(alive_);
  EXPECT_NEAR(go_->transform().position().y, mid + 0.75f, 0.05f) << "pushed off its height for good";
  EXPECT_FALSE(b.isdead);
}

}  // namespace
}  // namespace game::test
