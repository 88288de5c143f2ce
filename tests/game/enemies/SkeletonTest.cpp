// The skeletons against the character from its template, on a floor: the rise, the walk, the
// blow that lands wherever the character then is, the push, the hit numbers and the 10 s end.
#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include "engine/physics/Rigidbody.h"
#include "engine/render/WorldText.h"
#include "game/enemies/Skeleton_cloth_AI.h"
#include "game/enemies/skeleton_AI.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::test {
namespace {

struct Kind {
  const char* name;
  const char* tpl;
  float startHeath;
  float pushUp;
};
void PrintTo(const Kind& k, std::ostream* os) { *os << k.name << " skeleton"; }

const Kind kKinds[] = {
    {"plain", "templates/skeleton.json", 35.0f, 100.0f},
    {"clothed", "templates/skeleton_cloth.json", 60.0f, 150.0f},
};

class SkeletonKinds : public EnemyFixture, public ::testing::WithParamInterface<Kind> {
 protected:
  // The class-independent view of either skeleton class.
  struct View {
    IDamageable* receiver = nullptr;
    bool* atkAllow = nullptr;
    bool* walk = nullptr;
    bool* movingRight = nullptr;
    std::function<void()> doATK, killme;
    std::function<float()> heath;
  };
  template <class S>
  static View viewOf(S* s) {
    View v;
    if (!s) return v;
    v.receiver = s;
    v.atkAllow = &s->atkAllow;
    v.walk = &s->walk;
    v.movingRight = &s->movingRight;
    v.doATK = [s] { s->doATK(); };
    v.killme = [s] { s->Killme(); };
    v.heath = [s] { return s->currentHeath(); };
    return v;
  }
  View raise(qb::Vec2 feet) {
    skeleton_ = &skeletonAt(GetParam().tpl, feet);
    handle_ = skeleton_->handle();
    if (auto* s = skeleton_->getComponent<skeleton_AI>()) return viewOf(s);
    return viewOf(skeleton_->getComponent<Skeleton_cloth_AI>());
  }
  bool skeletonAlive() const { return static_cast<bool>(handle_); }

  qb::GameObject* skeleton_ = nullptr;
  qb::Handle<qb::GameObject> handle_;
};

TEST_P(SkeletonKinds, TheBlowLandsAfterThePlayerLeftDuringTheWindup) {
  floor();
  character({0.0f, 0.0f});
  settle();
  View s = raise({0.3f, 0.0f});
  ASSERT_NE(s.receiver, nullptr);
  ASSERT_TRUE(stepUntil([&] { return !*s.atkAllow; }, 5)) << "the touch started no wind-up";
  const double touched = world().now();

  // The character steps away at once, well out of the attack area.
  object().transform().setPosition(qb::Vec3(-3.0f, kFeet, 0.0f));
  ASSERT_TRUE(stepUntil([&] { return world().now() >= touched + 0.3; }));
  EXPECT_FLOAT_EQ(vitals().heath, 100.0f) << "the blow came before the wind-up was over";

  ASSERT_TRUE(stepUntil([&] { return vitals().heath < 100.0f; }, 10));
  EXPECT_NEAR(world().now() - touched, 0.4, 0.03);
  EXPECT_FLOAT_EQ(vitals().heath, 95.0f);
  EXPECT_FALSE(mover().m_AirControl);
  steps();  // the push acts in the next physics step: away from the skeleton, and up
  EXPECT_LT(body().velocity().x, -1.0f);
  EXPECT_GT(body().velocity().y, 0.5f);
  seconds(0.5);
  EXPECT_TRUE(mover().m_AirControl) << "air control never came back";
}

TEST_P(SkeletonKinds, APlayerLevelInXIsPushedLeft) {
  floor();
  View s = raise({2.0f, 0.0f});
  // Exactly above the skeleton, in the air, so the bodies do not touch.
  character({2.0f, 1.5f});
  steps();
  object().transform().setPosition(qb::Vec3(skeleton_->transform().position().x, 1.5f + kFeet, 0.0f));
  const float before = body().velocity().x;
  s.doATK();
  steps();
  EXPECT_LT(body().velocity().x - before, -1.0f);
  EXPECT_TRUE(*s.movingRight) << "a blow turns nothing";
}

TEST_P(SkeletonKinds, StrikesOncePerSecondWhileThePlayerStays) {
  floor();
  character({0.0f, 0.0f});
  settle();
  body().setConstraints(qb::RigidbodyConstraints::FreezeAll);  // pushes cannot move it away
  View s = raise({0.3f, 0.0f});
  ASSERT_TRUE(stepUntil([&] { return !*s.atkAllow; }, 5));
  const double touched = world().now();
  std::vector<double> blows;
  float last = vitals().heath;
  for (int i = 0; i < 175; ++i) {  // 3.5 s
    steps();
    if (vitals().heath < last) blows.push_back(world().now() - touched);
    last = vitals().heath;
  }
  ASSERT_EQ(blows.size(), 3u);
  EXPECT_NEAR(blows[0], 0.4, 0.03);
  // The latch re-arms 1 s after a contact; the next contact is the first physics step after it.
  for (size_t i = 1; i < blows.size(); ++i) {
    EXPECT_GE(blows[i] - blows[i - 1], 1.0 - 1e-4) << "blow " << i << " came inside the cooldown";
    EXPECT_LE(blows[i] - blows[i - 1], 1.08) << "blow " << i;
  }
  EXPECT_FLOAT_EQ(vitals().heath, 85.0f);
}

TEST_P(SkeletonKinds, RisesInPlaceThenWalksAtThePlayer) {
  floor();
  character({-2.0f, 0.0f});
  settle();
  View s = raise({0.0f, 0.0f});
  seconds(0.1);
  const float x0 = skeleton_->transform().position().x;
  seconds(0.5);
  EXPECT_FALSE(*s.walk);
  EXPECT_NEAR(skeleton_->transform().position().x, x0, 1e-4f) << "it moved while rising";
  seconds(0.15);
  ASSERT_TRUE(*s.walk);
  const float x1 = skeleton_->transform().position().x;
  seconds(1.0);
  EXPECT_FALSE(*s.movingRight);
  EXPECT_NEAR(skeleton_->transform().localEulerAngles().y, 180.0f, 1e-4f);
  EXPECT_NEAR(x1 - skeleton_->transform().position().x, 0.5f, 0.03f) << "not 0.5 units a second toward the player";
}

TEST_P(SkeletonKinds, HitsCountDownFromTheStartingHealthWithANumberEach) {
  floor();
  View s = raise({3.0f, 0.0f});
  steps();
  s.receiver->Damage(GetParam().startHeath - 1.0f);
  s.receiver->Damage(0.0f);
  steps();
  ASSERT_TRUE(skeletonAlive()) << "died before its health was spent";
  EXPECT_EQ(numbers(), 2u);
  ASSERT_TRUE(NumDame::myText);
  EXPECT_EQ(NumDame::myText->text, "0") << "a hit of nothing still shows its zero";
  s.receiver->Damage(1.0f);
  steps();
  EXPECT_FALSE(skeletonAlive());
  EXPECT_GE(pixels(), 10u);
  EXPECT_LE(pixels(), 24u);
}

TEST_P(SkeletonKinds, KillmeAtTenSecondsKillsAHurtSkeletonWithoutANumber) {
  floor();
  View s = raise({3.0f, 0.0f});
  steps();
  s.receiver->Damage(10.0f);
  EXPECT_EQ(numbers(), 1u);
  seconds(9.8);  // the hit's number has removed itself by now (1 to 3 s)
  ASSERT_TRUE(skeletonAlive());
  EXPECT_EQ(numbers(), 0u);
  EXPECT_EQ(pixels(), 0u);
  seconds(0.3);
  EXPECT_FALSE(skeletonAlive()) << "still standing after 10 s";
  EXPECT_EQ(numbers(), 0u) << "the crumbling showed a number";
  EXPECT_GE(pixels(), 10u);
  EXPECT_LE(pixels(), 24u);
}

TEST_P(SkeletonKinds, DiesOnceWhenHitAgainBeforeItsRemoval) {
  floor();
  View s = raise({3.0f, 0.0f});
  steps();
  s.receiver->Damage(GetParam().startHeath + 1000.0f);  // far below zero
  const size_t afterDeath = pixels();
  // In the same frame: another blow and the 10 s crumbling falling due.
  s.receiver->Damage(5.0f);
  s.killme();
  EXPECT_EQ(pixels(), afterDeath) << "the death ran twice";
  EXPECT_GE(afterDeath, 10u);
  EXPECT_LE(afterDeath, 24u);
  steps();
  EXPECT_FALSE(skeletonAlive());
  seconds(10.0);
  EXPECT_EQ(pixels(), 0u) << "a crumbling ran after the weapon's kill";
}

INSTANTIATE_TEST_SUITE_P(Both, SkeletonKinds, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace game::test
