// The game's own camera tilt: idle until run, absolute tilts about x and y only for two seconds
// of frame time, then the rotation it started from.
#include <cmath>

#include "engine/core/Log.h"
#include "game/effects/CamShaker.h"
#include "tests/game/effects/GameScene.h"

namespace game {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A camera whose starting rotation is 30 degrees about z, an axis the shake leaves at zero. Both
// the loss of that rotation during a shake and its exact return afterwards can thus be seen.
class CamShakerTest : public test::GameScene {
 protected:
  void SetUp() override {
    GameScene::SetUp();
    qb::GameObject& cam = world().createObject("Camera");
    cam.transform().setLocalEulerAngles(start_);
    shaker_ = &cam.addComponent<CamShaker>();
    qb::log::setCapture(true);
    // Drops whatever was logged during setup, so the tests count only messages from their own
    // shake.
    qb::log::takeCaptured();
  }
  void TearDown() override {
    // Capture is switched off before the scene is torn down, so it does not carry over into the
    // next test.
    qb::log::setCapture(false);
    GameScene::TearDown();
  }
  qb::Transform& cam() { return shaker_->transform(); }
  static int count(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  }

  const qb::Vec3 start_{0.0f, 0.0f, 30.0f};
  CamShaker* shaker_ = nullptr;
};

TEST_F(CamShakerTest, InstanceIsTheShakerOnTheCamera) { EXPECT_EQ(CamShaker::Instance.get(), shaker_); }

TEST_F(CamShakerTest, ZeroMagnitudeHoldsNoRotationForTwoSecondsThenRestores) {
  shaker_->startRoutine(shaker_->Shake(0.0f));
  // The message and the first tilt come from startRoutine itself, before any tick; the loop below
  // checks the rotation ahead of its first tick for the same reason.
  EXPECT_EQ(count(qb::log::takeCaptured(), "hi"), 1);
  // 118 frames of 1/60 s are 1.97 s, just inside the two seconds; the four frames after the loop
  // bring it to 2.03 s, past the end.
  for (int frame = 0; frame < 118; ++frame) {
    EXPECT_EQ(cam().localEulerAngles(), qb::Vec3(0.0f)) << "frame " << frame;
    world().tick(kFrame);
  }
  qb::test::runFrames(world(), 4);
  EXPECT_EQ(cam().localEulerAngles(), start_) << "restored exactly";
  EXPECT_EQ(world().routineCount(), 0u);
}

TEST_F(CamShakerTest, TiltsAtRandomAboutXAndYWithinTheMagnitude) {
  const float m = 6.0f;
  shaker_->startRoutine(shaker_->Shake(m));
  qb::Quat last = shaker_->shake;
  int changed = 0;
  for (int frame = 0; frame < 100; ++frame) {
    const qb::Quat q = cam().rotation();
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::fabs(glm::dot(q, shaker_->shake)), 1.0f, 1e-5f) << "the object wears the frame's tilt";
    // About x and y only, each within the magnitude.
    const qb::Vec3 e = qb::eulerFromQuat(q);
    // Angles may come back in 0 to 360, so a small negative tilt reads as a large one: 355 becomes
    // -5 before it is held against the magnitude.
    auto signedDeg = [](float d) { return d > 180.0f ? d - 360.0f : d; };
    EXPECT_LE(std::fabs(signedDeg(e.x)), m + 1e-3f);
    EXPECT_LE(std::fabs(signedDeg(e.y)), m + 1e-3f);
    EXPECT_NEAR(signedDeg(e.z), 0.0f, 1e-3f);
    // Frame 0 compares the first tilt with itself and does not count, so 99 is the most possible;
    // asking for more than 90 leaves room for draws that land almost on the previous tilt.
    changed += std::fabs(glm::dot(q, last)) < 0.999999f ? 1 : 0;
    last = q;
    world().tick(kFrame);
  }
  EXPECT_GT(changed, 90) << "a new tilt every frame";
  qb::test::runSeconds(world(), 0.5);
  EXPECT_EQ(cam().localEulerAngles(), start_);
}

TEST_F(CamShakerTest, ASequenceNeverRunChangesAndLogsNothing) {
  // Calling Shake only builds the sequence. Nothing happens until it is handed to startRoutine,
  // which this test never does.
  ShakeSequence idle = shaker_->Shake(20.0f);
  EXPECT_EQ(idle.magnitude(), 20.0f);
  qb::test::runFrames(world(), 30);
  EXPECT_EQ(cam().localEulerAngles(), start_);
  EXPECT_EQ(count(qb::log::takeCaptured(), "hi"), 0);
  EXPECT_EQ(world().routineCount(), 0u);
}

}  // namespace
}  // namespace game
