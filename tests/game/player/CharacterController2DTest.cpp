// The ground mover: what the feet probe counts as ground, vertical rest read as exactly 0, steering
// only on the ground or with air control, and jumps only from vertical rest.
#include <ostream>

#include "tests/game/player/PlayerFixture.h"

#include "engine/physics/CircleCollider.h"

namespace game::test {
namespace {

class GroundMover : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    // The movement controller would steer too; these tests drive the mover alone.
    character({0.0f, 0.0f});
    player().setEnabled(false);
  }
};

TEST_F(GroundMover, RestingOnFlatGroundReadsExactlyZeroAndGrounded) {
  floor();
  settle();
  EXPECT_EQ(body().velocity().y, 0.0f);
  EXPECT_TRUE(mover().MyGround);
  EXPECT_TRUE(mover().m_Grounded);
  EXPECT_NEAR(feet().y, 0.0f, 0.01f);
}

struct GroundCase {
  const char* what;
  const char* tag;
  int layer;
  bool grounded;
};
void PrintTo(const GroundCase& c, std::ostream* os) { *os << c.what; }

class ProbeTags : public GroundMover, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(ProbeTags, WhatTheFeetStandOn) {
  const GroundCase& c = GetParam();
  block("Under", {0.0f, -0.5f}, {4.0f, 1.0f}, c.layer, c.tag);
  ASSERT_TRUE(stepUntil([&] { return body().velocity().y == 0.0f; })) << "the body never came to rest";
  steps(2);
  EXPECT_EQ(mover().m_Grounded, c.grounded) << c.what;
  EXPECT_TRUE(mover().MyGround) << c.what << ": resting is resting, ground or not";
}

INSTANTIATE_TEST_SUITE_P(Cases, ProbeTags,
                         ::testing::Values(GroundCase{"stone floor", "Untagged", kTerrain, true},
                                           GroundCase{"one-way platform", "PlatUpDown", kPlatform, true},
                                           GroundCase{"a weapon lying there", "Item", kItemLayer, false},
                                           GroundCase{"a layer outside the mask", "Untagged", 0, false}),
                         [](const auto& info) { return std::string(info.param.tag) + std::to_string(info.index); });

TEST_F(GroundMover, OwnCollidersAreNotGround) {
  // A collider of the character's own, on a ground layer, right at the feet: no ground.
  object().setLayer(kTerrain);
  auto& foot = object().addComponent<qb::CircleCollider>();
  foot.setRadius(0.05f);
  foot.setOffset({0.0f, -kFeet});
  foot.setTrigger(true);
  steps(2);
  EXPECT_FALSE(mover().m_Grounded);
}

TEST_F(GroundMover, OnAnItemOnlyAirControlSteersAndNoJumpStarts) {
  block("Weapon", {0.0f, -0.5f}, {4.0f, 1.0f}, kItemLayer, "Item");
  ASSERT_TRUE(stepUntil([&] { return body().velocity().y == 0.0f; }));
  steps(2);
  ASSERT_FALSE(mover().m_Grounded);

  mover().m_AirControl = false;
  mover().Move(12.0f * qb::Time::kFixedStep, true);
  EXPECT_EQ(body().velocity(), qb::Vec2(0.0f)) << "no steering without ground or air control";
  steps();
  EXPECT_LE(body().velocity().y, 0.0f) << "no jump off an item";

  mover().m_AirControl = true;
  mover().Move(12.0f * qb::Time::kFixedStep, true);
  EXPECT_GT(body().velocity().x, 0.0f) << "air control steers";
  steps();
  EXPECT_LE(body().velocity().y, 0.0f) << "still no jump: the probe found no ground";
}

TEST_F(GroundMover, JumpOnlyFromVerticalRest) {
  floor();
  settle();
  // The probe still finds the floor, but the body is moving up: MyGround is false and the jump
  // request is refused.
  body().setVelocity({0.0f, 0.3f});
  mover().fixedUpdate();
  ASSERT_TRUE(mover().m_Grounded);
  EXPECT_FALSE(mover().MyGround);
  mover().Move(0.0f, true);
  steps();
  EXPECT_LT(body().velocity().y, 1.0f) << "a jump started while the body was moving vertically";

  // At rest: the jump force changes the speed by m_JumpForce x step / mass.
  settle();
  mover().Move(0.0f, true);
  steps();
  const float expected = mover().jumpForce() * qb::Time::kFixedStep / body().mass();
  const float gravityStep = -physics().gravity().y * body().gravityScale() * qb::Time::kFixedStep;
  EXPECT_NEAR(body().velocity().y, expected - gravityStep, 0.05f);
}

TEST_F(GroundMover, KnockbackPlaysOutUnsteeredInTheAirWithoutAirControl) {
  // No floor: the character is airborne. An enemy's knockback sets the velocity and turns air
  // control off; the controller keeps asking to run the other way.
  mover().m_AirControl = false;
  steps(2);
  const qb::Vec2 knock(-3.0f, 2.0f);
  body().setVelocity(knock);
  for (int i = 0; i < 5; ++i) {
    const float vx = body().velocity().x;
    mover().Move(12.0f * qb::Time::kFixedStep, false);
    EXPECT_EQ(body().velocity().x, vx) << "step " << i;
    steps();
  }
  EXPECT_EQ(body().velocity().x, knock.x) << "gravity only changes the vertical part";
}

TEST_F(GroundMover, SteeringChangesOnlyTheHorizontalVelocityAndReachesTheTarget) {
  floor();
  settle();
  const float move = 12.0f * qb::Time::kFixedStep;
  for (int i = 0; i < 25; ++i) {
    mover().Move(move, false);
    EXPECT_EQ(body().velocity().y, 0.0f) << "step " << i;
    steps();
  }
  EXPECT_NEAR(body().velocity().x, move * 10.0f, 0.01f);
}

}  // namespace
}  // namespace game::test
