// The camera: following with smoothing, the follow-zoom control's mapping, rotation from the
// transform, the shake service, and how the view meets screens of different shapes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/AppSettings.h"
#include "engine/render/CameraFollowZoom.h"
#include "engine/render/CameraShake.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace qb::test {
namespace {

using CameraView = RenderScene;

// One camera goes through the whole life of a follow: the first frame, a target that jumps,
// smoothing switched off, and a target that is destroyed. The goal throughout is the target's x
// and y plus followOffset, at first (2, 1) + (0, 0.5) = (2, 1.5).
TEST_F(CameraView, FollowsItsTargetSmoothlyAndArrives) {
  auto& target = world.createObject("Target");
  target.transform().setPosition(Vec3(2.0f, 1.0f, 0.0f));
  camera->target = Handle<GameObject>(&target);
  camera->followOffset = Vec2(0.0f, 0.5f);
  camera->transform().setPosition(Vec3(0.0f, 0.0f, -10.0f));
  world.tick(1.0f / 60.0f);
  // The first followed frame goes straight to the goal. Easing from the origin would leave the
  // camera short of it after one frame.
  EXPECT_TRUE(approxEqual(camera->transform().position(), Vec3(2.0f, 1.5f, -10.0f))) << "first frame: at the target";

  target.transform().setPosition(Vec3(4.0f, 1.0f, 0.0f));
  world.tick(1.0f / 60.0f);
  const float x = camera->transform().position().x;
  EXPECT_GT(x, 2.0f);
  EXPECT_LT(x, 4.0f) << "eases towards a target that jumped";
  runSeconds(world, 2.0);
  EXPECT_NEAR(camera->transform().position().x, 4.0f, 1e-3f);
  // Compared exactly, since z takes no part in the smoothing and must not drift.
  EXPECT_EQ(camera->transform().position().z, -10.0f) << "depth is left alone";

  camera->smoothTime = 0.0f;
  target.transform().setPosition(Vec3(-3.0f, 0.0f, 0.0f));
  world.tick(1.0f / 60.0f);
  EXPECT_TRUE(approxEqual(camera->transform().position(), Vec3(-3.0f, 0.5f, -10.0f)))
      << "smooth time 0 follows exactly";

  target.setActive(false);
  world.destroy(&target);
  // With its target gone the camera holds its last position; it neither returns to the origin nor
  // keeps using the dead object.
  runFrames(world, 3);
  EXPECT_FALSE(camera->target) << "the target's handle reads gone";
  EXPECT_TRUE(approxEqual(camera->transform().position(), Vec3(-3.0f, 0.5f, -10.0f)));
}

TEST_F(CameraView, FollowZoomMapsTargetWidthBetweenTheFramingsClamped) {
  // Used without being attached to an object, which works because goalHeight needs nothing beyond
  // these four fields.
  CameraFollowZoom z;
  z.closeWidth = 4.0f;
  z.wideWidth = 200.0f;
  z.closeHeight = 3.0f;
  z.wideHeight = 5.0f;
  struct Case {
    float width, height;
  };
  // Between the framings the mapping is linear: 102 is halfway from 4 to 200, as 98 / 196 = 0.5,
  // so the height is 3 + 0.5 * 2 = 4. Widths outside the range stop at the nearer framing, and NaN
  // gives the close height instead of spreading into the view.
  for (const Case c : {Case{4.0f, 3.0f}, Case{200.0f, 5.0f}, Case{102.0f, 4.0f}, Case{-50.0f, 3.0f}, Case{1e6f, 5.0f},
                       Case{NAN, 3.0f}}) {
    EXPECT_FLOAT_EQ(z.goalHeight(c.width), c.height) << "width " << c.width;
  }
}

TEST_F(CameraView, FollowZoomEasesTheCameraAndWidensTheView) {
  auto& zoom = camera->gameObject().addComponent<CameraFollowZoom>();
  zoom.closeHeight = 3.0f;
  zoom.wideHeight = 6.0f;
  // closeWidth and wideWidth keep their defaults here, so the test relies on 4 mapping to the
  // close framing and 200 to the wide one.
  zoom.targetWidth = 4.0f;
  world.tick(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(camera->viewHeight, 3.0f) << "starts at its framing";
  const float close = render->screenPixelsPerUnit();
  zoom.targetWidth = 200.0f;
  // A single frame must land strictly between the two heights, which rules out both a jump and no
  // movement.
  world.tick(1.0f / 60.0f);
  EXPECT_GT(camera->viewHeight, 3.0f);
  EXPECT_LT(camera->viewHeight, 6.0f);
  runSeconds(world, 5.0);
  EXPECT_NEAR(camera->viewHeight, 6.0f, 1e-3f);
  EXPECT_NEAR(render->screenPixelsPerUnit(), close / 2.0f, 1e-2f) << "twice the height, half the pixels per unit";
}

TEST_F(CameraView, RotationComesFromTheTransform) {
  struct Case {
    const char* name;
    Vec3 euler;
    Vec2 screenOfWorldRight;  // where the world point (1, 0) lands
  };
  // The screen centre is (160, 90) and one world unit is 40 pixels, with screen y growing
  // downwards. Upright, the point (1, 0) lands at 160 + 40 = 200. A camera rolled by 90 degrees
  // sees it 40 pixels below the centre, and one turned by 180 about y sees left and right swapped,
  // at 160 - 40 = 120.
  const Case cases[] = {
      {"upright", Vec3(0.0f), Vec2(200.0f, 90.0f)},
      {"tilted a quarter turn", Vec3(0.0f, 0.0f, 90.0f), Vec2(160.0f, 130.0f)},
      {"turned about y looks from behind", Vec3(0.0f, 180.0f, 0.0f), Vec2(120.0f, 90.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera->transform().setLocalEulerAngles(c.euler);
    const Vec2 p = render->worldToScreen(Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(p.x, c.screenOfWorldRight.x, 0.01f);
    EXPECT_NEAR(p.y, c.screenOfWorldRight.y, 0.01f);
    // The inverse must undo the same rotation, so the pixel leads back to (1, 0) in all three
    // cases.
    const Vec2 back = render->screenToWorld(p);
    EXPECT_NEAR(back.x, 1.0f, 1e-4f);
    EXPECT_NEAR(back.y, 0.0f, 1e-4f);
  }
  camera->transform().setLocalEulerAngles(Vec3(0.0f, 0.0f, 90.0f));
  sprite("test/square", Vec3(1.0f, 0.0f, 0.0f));
  // The checks above cover the mapping functions; this one covers drawn pixels. The sprite has to
  // appear where the rolled camera puts it, and the spot it would take upright stays background.
  const Shot s = frame();
  EXPECT_EQ(s.at(160, 130), kWhite) << "the picture turns with the camera";
  EXPECT_EQ(s.at(200, 90), kBlack);
}

TEST_F(CameraView, ScreenAndWorldMapBothWays) {
  camera->transform().setPosition(Vec3(3.0f, -2.0f, 0.0f));
  EXPECT_EQ(render->worldToScreen(Vec3(3.0f, -2.0f, 0.0f)), Vec2(160.0f, 90.0f));
  // Half a unit right and one unit up of the camera, at 40 pixels per unit: 160 + 20 = 180 and 90
  // - 40 = 50.
  EXPECT_EQ(render->worldToScreen(Vec3(3.5f, -1.0f, 0.0f)), Vec2(180.0f, 50.0f));
  // The top left corner is 160 / 40 = 4 units left of the camera and 90 / 40 = 2.25 units above
  // it.
  const Vec2 w = render->screenToWorld(Vec2(0.0f, 0.0f));
  EXPECT_FLOAT_EQ(w.x, 3.0f - 4.0f);
  EXPECT_FLOAT_EQ(w.y, -2.0f + 2.25f);
}

class Shake : public RenderScene {
 protected:
  // Adds a new component on each call, so a test calls it once and keeps the reference.
  CameraShake& shaker() { return camera->gameObject().addComponent<CameraShake>(); }
};

TEST_F(Shake, MovesTheViewNotTheTransformAndEndsAfterItsFades) {
  auto& s = shaker();
  s.positionInfluence = Vec2(0.1f, 0.1f);
  s.rotationInfluence = 1.0f;
  s.shake(4.0f, 4.0f, 0.1f, 1.0f);
  float biggest = 0.0f, biggestRoll = 0.0f;
  bool viewMoved = false;
  // 60 frames are 1 s, inside the shake's 0.1 + 1.0 s, so the offsets are sampled while it is
  // still running. The extra 0.2 s further down carries it past its end.
  for (int i = 0; i < 60; ++i) {
    world.tick(1.0f / 60.0f);
    biggest = std::max({biggest, std::fabs(s.positionOffset().x), std::fabs(s.positionOffset().y)});
    biggestRoll = std::max(biggestRoll, std::fabs(s.rotationOffset()));
    // Gathered over all frames, because the offset may pass through zero in any single one.
    viewMoved = viewMoved || render->worldToScreen(Vec3(0.0f)) != Vec2(160.0f, 90.0f);
    // Whatever reads the camera's transform must not see the shake; it goes into the view alone.
    EXPECT_TRUE(approxEqual(camera->transform().position(), Vec3(0.0f)));
    EXPECT_TRUE(approxEqual(camera->transform().localEulerAngles(), Vec3(0.0f)));
  }
  EXPECT_TRUE(viewMoved);
  EXPECT_GT(biggest, 0.0f);
  // Magnitude 4 times influence 0.1 limits the position offset to 0.4 units; with influence 1 the
  // roll stays within 4. The factor 1.01 leaves one percent for rounding.
  EXPECT_LE(biggest, 4.0f * 0.1f * 1.01f) << "never beyond magnitude x influence";
  EXPECT_GT(biggestRoll, 0.0f);
  EXPECT_LE(biggestRoll, 4.0f * 1.01f);
  runSeconds(world, 0.2);
  EXPECT_EQ(s.activeShakes(), 0) << "over after fade-in + fade-out (1.1 s)";
  // Exactly zero, not merely small, so the view comes back to the very same pixel.
  EXPECT_EQ(s.positionOffset(), Vec2(0.0f));
  EXPECT_EQ(s.rotationOffset(), 0.0f);
  EXPECT_EQ(render->worldToScreen(Vec3(0.0f)), Vec2(160.0f, 90.0f));
}

TEST_F(Shake, SeveralShakesAddUp) {
  auto& a = shaker();
  auto& b = world.createObject("B").addComponent<CameraShake>();
  auto& both = world.createObject("Both").addComponent<CameraShake>();
  // Reseeding before each call gives the first shake on "Both" the random values of a's shake, and
  // the second those of b's. This needs shake() to do its drawing at the call: the three
  // components share one generator, so drawing in advance() would make them diverge.
  world.seed(7);
  a.shake(3.0f, 5.0f, 0.2f, 1.0f);
  world.seed(8);
  b.shake(1.5f, 9.0f, 0.0f, 0.5f);
  world.seed(7);
  both.shake(3.0f, 5.0f, 0.2f, 1.0f);
  world.seed(8);
  both.shake(1.5f, 9.0f, 0.0f, 0.5f);
  // 40 frames are about 0.67 s. The second shake ends at 0.5 s, so the sum is also checked after
  // one of the two has dropped out.
  for (int i = 0; i < 40; ++i) {
    for (CameraShake* s : {&a, &b, &both}) s->advance(1.0f / 60.0f);
    EXPECT_NEAR(both.positionOffset().x, a.positionOffset().x + b.positionOffset().x, 1e-5f);
    EXPECT_NEAR(both.positionOffset().y, a.positionOffset().y + b.positionOffset().y, 1e-5f);
    EXPECT_NEAR(both.rotationOffset(), a.rotationOffset() + b.rotationOffset(), 1e-5f);
  }
}

TEST_F(Shake, TimingEdges) {
  auto& s = shaker();
  s.shake(5.0f, 5.0f, 0.0f, 0.0f);
  s.advance(1.0f / 60.0f);
  EXPECT_EQ(s.activeShakes(), 0) << "no fade at all: over at once";
  s.shake(5.0f, 5.0f, 0.0f, 2.0f);
  // One millisecond in, a fade-in of zero must already give a visible offset instead of starting
  // from nothing.
  s.advance(0.001f);
  EXPECT_GT(std::fabs(s.positionOffset().x) + std::fabs(s.positionOffset().y), 0.0f)
      << "fade-in 0 starts at full strength";
  s.advance(2.0f);
  EXPECT_EQ(s.activeShakes(), 0);
  s.shake(NAN, 5.0f, -1.0f, NAN);  // nonsense from a caller: harmless
  s.advance(0.1f);
  // NaN compares unequal to everything, itself included, so this also proves that none of the bad
  // input reached the offset.
  EXPECT_EQ(s.positionOffset(), Vec2(0.0f));
}

TEST_F(Shake, TheInstanceServesTheSceneAndGoesWithIt) {
  // The instance is static and outlasts the world of a single test, so it is cleared to start from
  // a known state.
  CameraShake::instance.clear();
  EXPECT_FALSE(CameraShake::shakeOnce(4.0f, 4.0f, 0.1f, 3.0f)) << "no shaker in the scene: nothing happens";
  // Adding the component is enough to register it as the instance.
  auto& s = shaker();
  EXPECT_EQ(CameraShake::instance.get(), &s);
  EXPECT_TRUE(CameraShake::shakeOnce(4.0f, 4.0f, 0.1f, 3.0f));
  EXPECT_EQ(s.activeShakes(), 1);
  world.destroy(&camera->gameObject());
  world.tick(1.0f / 60.0f);
  EXPECT_FALSE(CameraShake::instance);
}

TEST_F(Shake, SameSeedSameShake) {
  auto run = [&](std::uint64_t seed) {
    World w;
    auto& s = w.createObject("Cam").addComponent<CameraShake>();
    w.seed(seed);
    s.shake(4.0f, 4.0f, 0.1f, 1.0f);
    std::vector<float> xs;
    for (int i = 0; i < 30; ++i) {
      w.tick(1.0f / 60.0f);
      xs.push_back(s.positionOffset().x);
    }
    return xs;
  };
  EXPECT_EQ(run(11), run(11));
  // Without this second check, an offset that ignored the seed altogether would pass the first.
  EXPECT_NE(run(11), run(12));
}

// The view keeps its height on every screen; wider screens see more, never a stretched picture.
TEST(CanvasLayout, ScreensOfEveryShapeKeepTheViewHeight) {
  // The settings are global to the process. They are saved here and put back at the end, so other
  // tests don't run with this canvas height.
  const RenderSettings saved = RenderSettings::get();
  RenderSettings s = saved;
  s.canvasHeight = 360;
  struct Case {
    int w, h;
    bool integer;
    float cw, ch, k;
  };
  // With integer scaling the factor is the screen height over 360, rounded down: 1080 gives 3, and
  // the 2400 wide screen then holds 2400 / 3 = 800 canvas pixels. 600 gives 1, so the canvas grows
  // to 600 rows. Without it, 700 / 360 is about 1.944 and 1000 / 1.944 is about 514.3, rounded up
  // to 515 so that the canvas covers the whole width.
  const Case cases[] = {
      {1280, 720, true, 640, 360, 2},  {1920, 1080, true, 640, 360, 3}, {2400, 1080, true, 800, 360, 3},
      {2560, 1440, true, 640, 360, 4}, {800, 600, true, 800, 600, 1},   {1000, 700, false, 515, 360, 700.0f / 360.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    s.integerScaling = c.integer;
    RenderSettings::set(s);
    World world;
    auto& cam = world.createObject("Camera").addComponent<Camera>();
    cam.viewHeight = 4.0f;
    std::string err;
    auto r = RenderSystem::create(world, RenderOptions{true, c.w, c.h, "t"}, &err);
    ASSERT_TRUE(r) << err;
    EXPECT_EQ(r->canvasSize(), Vec2(c.cw, c.ch));
    EXPECT_NEAR(r->canvasScale(), c.k, 1e-4f);
    const Vec2 top = r->screenToWorld(Vec2(static_cast<float>(c.w) * 0.5f, 0.0f));
    const Vec2 bottom = r->screenToWorld(Vec2(static_cast<float>(c.w) * 0.5f, static_cast<float>(c.h)));
    // Canvas height times scale equals the screen height in all of these cases, so the expected
    // span comes to viewHeight, 4 units.
    EXPECT_NEAR(top.y - bottom.y, 4.0f * static_cast<float>(c.h) / (c.ch * c.k), 1e-3f) << "the view height is kept";
    const Vec2 left = r->screenToWorld(Vec2(0.0f, 0.0f)), right = r->screenToWorld(Vec2(static_cast<float>(c.w), 0.0f));
    // Equal ratios mean equal scale on both axes. At 2400x1080 the view is 4 units high and about
    // 8.9 wide.
    EXPECT_NEAR((right.x - left.x) / (top.y - bottom.y), static_cast<float>(c.w) / static_cast<float>(c.h), 1e-3f)
        << "the width follows the screen's shape";
  }
  RenderSettings::set(saved);
}

TEST(CanvasLayout, ResolutionScalingLowersTheCanvasOnly) {
  const RenderSettings saved = RenderSettings::get();
  RenderSettings s = saved;
  s.canvasHeight = 360;
  s.integerScaling = true;
  RenderSettings::set(s);
  const float scale = AppSettings::get().resolutionScale;
  World world;
  world.createObject("Camera").addComponent<Camera>();
  std::string err;
  auto r = RenderSystem::create(world, RenderOptions{true, 1280, 720, "t"}, &err);
  ASSERT_TRUE(r) << err;
  // The canvas does not shrink in proportion. A scale of 0.8 keeps all 360 rows, 0.25 halves them
  // to 180, and 0.1 goes no lower than that.
  for (const auto& [rs, ch] :
       {std::pair{1.0f, 360.0f}, std::pair{0.8f, 360.0f}, std::pair{0.25f, 180.0f}, std::pair{0.1f, 180.0f}}) {
    // Changed while the renderer is alive, so canvasSize() has to follow the current setting and
    // not the one present at creation.
    AppSettings::get().resolutionScale = rs;
    EXPECT_EQ(r->canvasSize().y, ch) << "scale " << rs;
    EXPECT_EQ(r->screenSize(), Vec2(1280.0f, 720.0f)) << "the screen keeps its size";
  }
  AppSettings::get().resolutionScale = scale;
  RenderSettings::set(saved);
}

}  // namespace
}  // namespace qb::test
