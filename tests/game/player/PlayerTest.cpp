// The movement controller: input thresholds and keys, the power move (pending presses, one air
// power per jump, the dodge and its ending pushes), facing, framing and the "PlatUpDown"
// platforms the character passes.
#include "tests/game/player/PlayerFixture.h"
#include "tests/support/ParamNames.h"

#include <cmath>
#include <ostream>
#include <vector>

#include "engine/physics/PlatformEffector.h"
#include "engine/render/CameraFollowZoom.h"

namespace game::test {
namespace {

// Shared ground for the movement tests: a flat floor, the character at rest on it and a joystick
// that reads the "move" stick.
class Movement : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    floor();
    character({0.0f, 0.0f});
    // Comes after character(), because joystick() wires itself into the player only if one already
    // exists.
    stick_ = &joystick();
    settle();
  }
  void stick(qb::Vec2 v) { input().setStick("move", v); }
  /// One physics step per frame; the stick or key fed before it is read in that frame.
  float vy() { return body().velocity().y; }
  /// Steps until the character has jumped (vertical speed above 1) or `limit` steps passed.
  bool jumpedWithin(int limit) {
    // The speed is tested before the first step as well, so a jump begun in earlier steps counts
    // while the character is still rising.
    return stepUntil([&] { return vy() > 1.0f; }, limit);
  }
  qb::OnScreenJoystick* stick_ = nullptr;
};

struct StickCase {
  float x, y;
  int runSign;  // -1 left, 0 standing, 1 right
  bool jumps;
};
void PrintTo(const StickCase& c, std::ostream* os) { *os << "stick (" << c.x << ", " << c.y << ")"; }

class StickThresholds : public Movement, public ::testing::WithParamInterface<StickCase> {};

TEST_P(StickThresholds, RunAndJumpFromTheJoystick) {
  const StickCase& c = GetParam();
  stick({c.x, c.y});
  steps(2);
  // A dead zone or rescaling in the joystick would shift the numbers, and the limits below would
  // then be tested with other values than the case names.
  ASSERT_EQ(stick_->value(), qb::Vec2(c.x, c.y)) << "the joystick shaped the value";
  const float expectedMove = static_cast<float>(c.runSign) * player().runspeed;
  EXPECT_EQ(player().horizontalMove(), expectedMove);
  EXPECT_EQ(jumpedWithin(3), c.jumps);
}

INSTANTIATE_TEST_SUITE_P(Cases, StickThresholds,
                         ::testing::Values(StickCase{0.35f, 0.0f, 0, false}, StickCase{0.36f, 0.0f, 1, false},
                                           StickCase{-0.35f, 0.0f, 0, false}, StickCase{-0.36f, 0.0f, -1, false},
                                           StickCase{0.0f, 0.35f, 0, true}, StickCase{0.0f, 0.34f, 0, false}),
                         qb::test::ReadableName());

struct KeyCase {
  std::vector<const char*> keys;
  int runSign;
  bool jumps;
};
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << "keys";
  for (const char* k : c.keys) *os << " " << k;
}

class Keys : public Movement, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, KeyboardMovesLikeAFullStick) {
  const KeyCase& c = GetParam();
  // Every key goes down before the first step and stays down, so opposite keys are seen together
  // in the same frame.
  for (const char* k : c.keys) input().pressKey(k);
  steps(2);
  EXPECT_EQ(player().horizontalMove(), static_cast<float>(c.runSign) * player().runspeed);
  EXPECT_EQ(jumpedWithin(3), c.jumps);
}

INSTANTIATE_TEST_SUITE_P(Cases, Keys,
                         ::testing::Values(KeyCase{{"D"}, 1, false}, KeyCase{{"A"}, -1, false},
                                           KeyCase{{"A", "D"}, 1, false},  // "D" wins
                                           KeyCase{{"W"}, 0, true}, KeyCase{{"W", "S"}, 0, false}),
                         qb::test::ReadableName());  // "S" wins: down, no jump

TEST_F(Movement, RunningReachesRunspeedTimesStepTimesTen) {
  input().pressKey("D");
  steps(30);
  // State 2 is running and state 1 is standing on the ground.
  EXPECT_EQ(player().currentState(), 2);
  // Thirty steps are enough for the speed to level off, which is why it can be compared with the
  // fixed product.
  EXPECT_NEAR(body().velocity().x, player().runspeed * qb::Time::kFixedStep * 10.0f, 0.01f);
  EXPECT_EQ(vy(), 0.0f);
  input().releaseKey("D");
  steps(30);
  EXPECT_EQ(player().currentState(), 1);
  EXPECT_NEAR(body().velocity().x, 0.0f, 0.01f);
}

TEST_F(Movement, TurningAroundOnTheGroundKeepsTheCharacterAtRest) {
  // The half turn mirrors the body's colliders; the character must not lose the ground over it.
  for (const char* key : {"A", "D", "A"}) {
    input().pressKey(key);
    for (int i = 0; i < 15; ++i) {
      steps();
      // An exact 0 on each step: even one step of falling or being pushed out of the floor would
      // show as vertical speed.
      EXPECT_EQ(vy(), 0.0f) << key << " step " << i;
      EXPECT_TRUE(player().Ground) << key << " step " << i;
    }
    input().releaseKey(key);
  }
}

TEST_F(Movement, PowerPressedStandingWaitsAndDodgesAtTheFirstRunningStep) {
  // A press with no run direction is stored rather than dropped, and it survives the ten standing
  // steps until running uses it up.
  player().Power();
  steps(10);
  EXPECT_TRUE(player().powerPending());
  EXPECT_EQ(player().currentState(), 1);
  EXPECT_FALSE(player().isDodging());

  input().pressKey("D");
  ASSERT_TRUE(stepUntil([&] { return player().isDodging(); }, 5));
  EXPECT_EQ(player().currentState(), 0);
  EXPECT_FALSE(player().powerPending());
  // Starting the dodge moves the press from pending to locked, so one press cannot set off a
  // second dodge.
  EXPECT_TRUE(player().powerLocked());
  EXPECT_TRUE(player().lockPower2);
  EXPECT_FALSE(mover().m_AirControl) << "a ground dodge plays out unsteered";
}

TEST_F(Movement, DodgeRollHopsForwardAndEndsOnLanding) {
  input().pressKey("D");
  steps(20);
  const float runSpeed = body().velocity().x;
  // Held for one step and released, so the key counts as a single press and cannot trigger the
  // power again on landing.
  input().pressKey("space");
  steps();
  input().releaseKey("space");
  ASSERT_TRUE(player().isDodging());
  float top = vy(), fastest = 0.0f, tilt = 0.0f;
  bool stateHeld = true;
  const float startX = feet().x;
  // stepUntil calls the predicate before each step and once more at the limit, so it also serves
  // to sample the peaks along the way.
  ASSERT_TRUE(stepUntil(
      [&] {
        top = std::max(top, vy());
        fastest = std::max(fastest, body().velocity().x);
        const float z = object().transform().localEulerAngles().z;
        // Compares sizes but stores the signed angle, since the tilt can go either way.
        if (std::abs(z) > std::abs(tilt)) tilt = z;
        // Checked only while dodging, because the sample that ends the loop may already carry the
        // landing's state.
        if (player().isDodging() && player().currentState() != 0) stateHeld = false;
        return !player().isDodging();
      },
      100));
  EXPECT_TRUE(stateHeld) << "the state stays 0 for the whole dodge";
  EXPECT_GT(top, 3.0f) << "a visible hop";
  EXPECT_GT(fastest, runSpeed + 1.0f) << "a burst forward";
  EXPECT_NE(tilt, 0.0f) << "the body tilts with its vertical speed";
  EXPECT_GT(feet().x - startX, 1.0f);
  // Ended on the ground: the tilt is gone, air control is back, the dodge lock holds a while.
  EXPECT_TRUE(player().Ground);
  EXPECT_EQ(object().transform().localEulerAngles(), qb::Vec3(0.0f));
  EXPECT_TRUE(mover().m_AirControl);
  EXPECT_TRUE(player().lockPower2);
  // Leaves 0.35 s on top of the 0.5 s for CheckisDodge calls that arrive after the landing, each
  // of which restarts the wait.
  qb::test::runSeconds(world(), 0.85, qb::Time::kFixedStep);
  EXPECT_FALSE(player().lockPower2) << "released 0.5 s after the last CheckisDodge";
}

TEST_F(Movement, DodgeHoldsItsStateWhateverTheBodyDoes) {
  input().pressKey("D");
  steps(10);
  player().Power();
  steps();
  ASSERT_EQ(player().currentState(), 0);
  // These speeds would otherwise select the falling state 4 and the rising state 3, so they test
  // that the dodge takes precedence.
  body().setVelocity({0.0f, -3.0f});  // falling fast
  steps();
  EXPECT_EQ(player().currentState(), 0);
  body().setVelocity({0.0f, 3.0f});  // rising fast
  steps();
  EXPECT_EQ(player().currentState(), 0);
  EXPECT_TRUE(player().lockPower2) << "attacks are refused while dodging";
}

// How many CheckisDodge calls are waiting when the step runs.
struct PushCase {
  int pendingCalls;
};
void PrintTo(const PushCase& c, std::ostream* os) { *os << c.pendingCalls << " pending calls"; }

class DodgeEndPushes : public Movement, public ::testing::WithParamInterface<PushCase> {};

TEST_P(DodgeEndPushes, EveryCheckisDodgeArrivingOnTheGroundPushes) {
  input().pressKey("D");
  // Reaches a steady speed first, so that any later gain comes from the pushes alone.
  steps(30);
  const float cruising = body().velocity().x;
  // Queued by name with no delay, so all of them arrive in the same step. No dodge was started:
  // being on the ground is enough for the push.
  for (int i = 0; i < GetParam().pendingCalls; ++i) player().invoke("CheckisDodge", 0.0f);
  steps();  // the calls arrive after this step's physics...
  EXPECT_EQ(player().currentState(), 8);
  steps();  // ...and their pushes act in the next one
  // A force F acting for one step changes the speed by F * step / mass, here with F = runspeed *
  // 4. Pushes add up, so 3 calls give three times this gain.
  const float push = player().runspeed * 4.0f * qb::Time::kFixedStep / body().mass();
  EXPECT_NEAR(body().velocity().x, cruising + static_cast<float>(GetParam().pendingCalls) * push, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Cases, DodgeEndPushes, ::testing::Values(PushCase{1}, PushCase{3}, PushCase{6}),
                         qb::test::ReadableName());

TEST_F(Movement, CheckisDodgeInTheAirDoesNothing) {
  input().pressKey("D");
  steps(10);
  player().Power();
  steps(3);
  ASSERT_TRUE(player().isDodging());
  // Makes sure the hop has left the ground; on the floor the same call would end the dodge.
  ASSERT_FALSE(player().Ground);
  player().CheckisDodge();
  EXPECT_TRUE(player().isDodging());
  EXPECT_EQ(player().currentState(), 0);
}

TEST_F(Movement, OneAirPowerPerJump) {
  input().pressKey("W");
  steps();
  input().releaseKey("W");
  // State 3 is rising. The power has to be pressed in this phase to give state 6 rather than 7.
  ASSERT_TRUE(stepUntil([&] { return player().currentState() == 3; }, 5));
  const float before = vy();
  player().Power();
  steps();
  EXPECT_EQ(player().currentState(), 6) << "air power while rising";
  const float boost = static_cast<float>(player().jumpBoost) * qb::Time::kFixedStep / body().mass();
  // Gravity points down, so the minus sign turns it into a positive loss of speed per step.
  const float gravityStep = -physics().gravity().y * body().gravityScale() * qb::Time::kFixedStep;
  steps();
  // Two steps lie between the readings: gravity is taken off twice, the boost is added once.
  EXPECT_NEAR(vy(), before + boost - 2.0f * gravityStep, 0.1f);

  // Refused for the rest of the jump, by button and by key.
  ASSERT_TRUE(stepUntil([&] { return player().currentState() == 4; }, 100));
  player().Power();
  input().pressKey("space");
  steps(3);
  // The refused press is dropped, not stored. If it stayed pending it would fire by itself after
  // the landing.
  EXPECT_FALSE(player().powerPending());
  EXPECT_EQ(player().currentState(), 4);
  input().releaseKey("space");

  // Back at vertical rest the power is free again.
  ASSERT_TRUE(stepUntil([&] { return player().Ground; }, 100));
  // One more step after touching down, since the lock is cleared once the vertical speed has come
  // to rest.
  steps();
  EXPECT_FALSE(player().powerLocked());
  player().Power();
  // Standing still, an accepted press stays pending, so this flag shows that the power is
  // available without performing it.
  EXPECT_TRUE(player().powerPending());
}

TEST_F(Movement, AirPowerWhileFallingGoesToState7AndLifts) {
  input().pressKey("W");
  steps();
  input().releaseKey("W");
  // Waits for the falling state 4, so the boost has to overcome a downward speed.
  ASSERT_TRUE(stepUntil([&] { return player().currentState() == 4; }, 100));
  const float before = vy();
  player().Power();
  steps();
  EXPECT_EQ(player().currentState(), 7);
  steps();
  EXPECT_GT(vy(), before + 3.0f);
}

TEST_F(Movement, FacingFollowsTheLastRunDirection) {
  input().pressKey("A");
  steps(2);
  // A half turn about y is facing left; no rotation is facing right.
  EXPECT_EQ(object().transform().localEulerAngles(), qb::Vec3(0.0f, 180.0f, 0.0f));
  input().releaseKey("A");
  steps(5);
  EXPECT_EQ(object().transform().localEulerAngles(), qb::Vec3(0.0f, 180.0f, 0.0f)) << "kept while standing";
  input().pressKey("D");
  steps(2);
  EXPECT_EQ(object().transform().localEulerAngles(), qb::Vec3(0.0f));
}

// Uses the plain fixture because the character must be created already turned, and with no
// joystick or key input at all. A facing of 0 means no run direction yet and must not be taken for
// facing right.
TEST_F(PlayerFixture, WithoutRunInputTheSceneRotationIsKept) {
  floor();
  character({0.0f, 0.0f}, qb::Vec3(0.0f, 180.0f, 0.0f));
  steps(20);
  EXPECT_EQ(player().facing(), 0.0f);
  EXPECT_EQ(object().transform().localEulerAngles(), qb::Vec3(0.0f, 180.0f, 0.0f));
}

TEST_F(Movement, FramingIsCloseWhenIdleAndWideWithAnyInput) {
  qb::GameObject& cam = world().createObject("Cam");
  auto& zoom = cam.addComponent<qb::CameraFollowZoom>();
  player().vcam = qb::Handle<qb::CameraFollowZoom>(&zoom);
  steps(2);
  EXPECT_EQ(zoom.targetWidth, 4.0f);
  // Lies below the 0.35 running limit, so framing and running are shown to use different tests for
  // input.
  stick({0.2f, 0.0f});  // not enough to run, but input
  steps(2);
  EXPECT_EQ(player().horizontalMove(), 0.0f);
  EXPECT_EQ(zoom.targetWidth, 200.0f);
  stick({0.0f, 0.0f});
  steps(2);
  EXPECT_EQ(zoom.targetWidth, 4.0f);
  // Down neither runs nor jumps, yet it counts as input for the framing.
  input().pressKey("S");
  steps(2);
  EXPECT_EQ(zoom.targetWidth, 200.0f);
}

// Who asks for the jump, and whether the separate jump button is switched on.
struct SepCase {
  bool separate;
  bool stickUp;
  bool button;
  bool jumps;
};
void PrintTo(const SepCase& c, std::ostream* os) {
  *os << (c.separate ? "separate button" : "stick jumps") << (c.stickUp ? ", stick up" : "")
      << (c.button ? ", button" : "");
}

class SeparateJump : public Movement, public ::testing::WithParamInterface<SepCase> {};

TEST_P(SeparateJump, WhoMayJump) {
  const SepCase& c = GetParam();
  // A static flag shared by all players. The fixture's TearDown sets it back to false, so the
  // value does not leak into the next test.
  Player::UseSepControll = c.separate;
  if (c.stickUp) stick({0.0f, 1.0f});
  steps();
  // Pressed between frames. With separate control off, the next frame reads the centred stick and
  // overwrites the request before it can lift the character.
  if (c.button) player().JumpButton();
  EXPECT_EQ(jumpedWithin(3), c.jumps);
}

INSTANTIATE_TEST_SUITE_P(Cases, SeparateJump,
                         ::testing::Values(SepCase{false, true, false, true},   // the stick jumps
                                           SepCase{false, false, true, false},  // the stick's 0 overrides the button
                                           SepCase{true, true, false, false},   // the stick's vertical is ignored
                                           SepCase{true, false, true, true}),
                         qb::test::ReadableName());  // the button jumps

// ---- "PlatUpDown" platforms ----

class PassThrough : public PlayerFixture {
 protected:
  /// A one-way plank on the platform layer, top at y = 0.8; the character on it (or below it).
  void build(bool characterOnTop) {
    floor();
    // Half the thickness of 0.125 is 0.0625, so a centre at 0.7375 puts the top at exactly 0.8.
    plank_ = &block("Plank", {0.0f, 0.8f - 0.0625f}, {2.0f, 0.125f}, kPlatform, "PlatUpDown");
    // Makes the plank one-way; without it a jump from below would stop at the underside.
    plank_->addComponent<qb::PlatformEffector>();
    character({0.0f, characterOnTop ? 0.8f : 0.0f});
    stick_ = &joystick();
    settle();
  }
  qb::Collider& plankCollider() { return *plank_->getComponent<qb::Collider>(); }
  qb::GameObject* plank_ = nullptr;
  qb::OnScreenJoystick* stick_ = nullptr;
};

// The limit is inclusive: -0.5 drops and -0.49 stays on the plank.
struct DropCase {
  float stickY;
  bool drops;
};
void PrintTo(const DropCase& c, std::ostream* os) { *os << "stick y " << c.stickY; }

class DropThrough : public PassThrough, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropThrough, JoystickDownDropsThrough) {
  build(true);
  // Checks the start height, since a character already on the floor would pass the drop cases
  // without dropping.
  ASSERT_NEAR(feet().y, 0.8f, 0.01f);
  input().setStick("move", {0.0f, GetParam().stickY});
  steps(40);
  if (GetParam().drops) {
    EXPECT_NEAR(feet().y, 0.0f, 0.01f) << "landed on the floor below";
    // The plank turns into a trigger to let the character through. Left that way, nothing could
    // stand on it again.
    EXPECT_FALSE(plankCollider().isTrigger()) << "solid again once the character has left it";
  } else {
    EXPECT_NEAR(feet().y, 0.8f, 0.01f);
    EXPECT_FALSE(plankCollider().isTrigger());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DropThrough,
                         ::testing::Values(DropCase{-0.5f, true}, DropCase{-0.49f, false}, DropCase{-1.0f, true}),
                         qb::test::ReadableName());

TEST_F(PassThrough, TheKeyboardDoesNotDropThrough) {
  build(true);
  // Down on the keyboard leaves the joystick at 0, and the drop listens to the joystick.
  input().pressKey("S");
  steps(40);
  EXPECT_NEAR(feet().y, 0.8f, 0.01f);
}

TEST_F(PassThrough, JumpingUpPassesThroughAndLandsOnTop) {
  build(false);
  input().pressKey("W");
  steps();
  input().releaseKey("W");
  // Long enough for the rise through the plank and the fall back onto it, so the height is read at
  // rest.
  steps(60);
  EXPECT_NEAR(feet().y, 0.8f, 0.01f) << "standing on the plank";
  // Solid and grounded together show that the character stands on the plank and is not just
  // passing 0.8 on its way.
  EXPECT_FALSE(plankCollider().isTrigger());
  EXPECT_TRUE(player().Ground);
}

}  // namespace
}  // namespace game::test
