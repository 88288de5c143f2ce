// The ground clear of the thumbs: in the training room on short landscape screens, the
// character's feet show above the band of the bottom controls once the camera has settled,
// and only the picture moves: the camera's own position (and so the run) is the same as with
// the clearance switched off.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/Camera.h"
#include "game/hud/ThumbClearance.h"
#include "tests/game/TrainingRoomPlay.h"

namespace game::test {
namespace {

class ThumbClearanceTest : public ::testing::Test, protected TrainingRoomPlay {
 protected:
  void TearDown() override { closeRoom(); }
  float bandTop() {
    float top = 1e9f;
    for (const char* c : {"HUD/MoveStick", "HUD/Jump", "HUD/Power"})
      if (qb::GameObject* g = world().find(c)) top = std::min(top, g->getComponent<qb::UiWidget>()->rect().y);
    return top;
  }
  float feetOnScreen() {
    const qb::Vec3 p = player_->transform().position();
    return host->render().worldToScreen(p - qb::Vec3(0.0f, 0.225f, 0.0f)).y;
  }
};

TEST_F(ThumbClearanceTest, FeetShowAboveTheBottomControlsAndOnlyThePictureMoves) {
  struct Screen {
    int w, h;
  };
  for (const Screen s : {Screen{844, 390}, Screen{915, 412}, Screen{1280, 720}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    openRoom(s.w, s.h, 1, MyPlayerData{}, "thumbs");
    play(1.5);
    EXPECT_LT(feetOnScreen(), bandTop()) << "the floor under the character shows above the thumbs";
    qb::Camera* cam = qb::Camera::main(world());
    ASSERT_NE(cam, nullptr);
    const qb::Vec3 withLift = cam->transform().position();
    world().findObjectOfType<ThumbClearance>()->setEnabled(false);
    cam->framingOffset = qb::Vec2(0.0f);
    play(0.5);
    const qb::Vec3 without = cam->transform().position();
    EXPECT_NEAR(withLift.y, without.y, 1e-4f) << "the camera itself follows as before";
    closeRoom();
  }
  openRoom(1280, 720, 1, MyPlayerData{}, "thumbs");  // for TearDown
}

}  // namespace
}  // namespace game::test
