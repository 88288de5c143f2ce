// Screen-space drawing for the UI: sprites stretched over rectangles (whole, mirrored, or a part
// of the frame), filled rectangles that blend, and clipping.
#include <gtest/gtest.h>

#include "tests/engine/render/RenderTestSupport.h"

namespace qb::test {
namespace {

class ScreenDraw : public RenderScene {
 protected:
  // Runs a frame whose GUI pass calls `draw`, and returns the screenshot.
  template <class F>
  Shot withGui(F draw) {
    // A subsystem that lives for one frame and forwards the GUI pass to the callable through a
    // pointer.
    struct Pass : Subsystem {
      F* f;
      void gui() override { (*f)(); }
    } pass;
    pass.f = &draw;
    world.addSubsystem(&pass);
    Shot s = frame();
    // Both the pass and the callable live on this function's stack, so the world must let go of
    // the pass before returning.
    world.removeSubsystem(&pass);
    return s;
  }
};

TEST_F(ScreenDraw, SpritesStretchOverTheirRectangle) {
  const Shot s = withGui([&] {
    render->drawSprite("test/arrow", ScreenRect{10, 20, 40, 10});
    // The 4x2 arrow over 40x10 pixels gives 10x5 pixels a texel, so each coloured half covers
    // 20x10 = 200 pixels.
    render->drawSprite("test/arrow", ScreenRect{10, 40, 40, 10}, Color(1.0f), true, false);
    // The first rectangle is in pixels of the sprite's frame: columns 2 and 3 are the blue half.
    render->drawSpritePart("test/arrow", ScreenRect{2, 0, 2, 2}, ScreenRect{60, 20, 20, 20});
    // White texels multiplied by red give exactly kRed.
    render->drawSprite("test/square", ScreenRect{100, 20, 10, 10}, Color(1.0f, 0.0f, 0.0f, 1.0f));
    render->drawSprite("test/nosuch", ScreenRect{120, 20, 10, 10});
  });
  EXPECT_EQ(s.count(kRed, 10, 20, 30, 30), 200);
  EXPECT_EQ(s.count(kBlue, 30, 20, 50, 30), 200);
  EXPECT_EQ(s.count(kBlue, 10, 40, 30, 50), 200) << "mirrored";
  EXPECT_EQ(s.count(kRed, 30, 40, 50, 50), 200);
  EXPECT_EQ(s.count(kBlue, 60, 20, 80, 40), 400) << "only the right half of the frame";
  EXPECT_EQ(s.count(kRed, 100, 20, 110, 30), 100) << "tinted";
  EXPECT_EQ(s.count(kBlack, 120, 20, 130, 30), 100) << "a missing sprite draws nothing";
}

TEST_F(ScreenDraw, FilledRectanglesBlendAndClipsLimitDrawing) {
  const Shot s = withGui([&] {
    render->fillRect(ScreenRect{0, 0, 100, 100}, Color(1.0f, 1.0f, 1.0f, 1.0f));
    render->fillRect(ScreenRect{0, 0, 50, 50}, Color(0.0f, 0.0f, 0.0f, 0.5f));
    const ScreenRect clip{200, 0, 10, 10};
    render->setClip(&clip);
    // The fill spans x 150 to 250 and the clip 200 to 210 by 0 to 10, so 10x10 = 100 pixels
    // remain.
    render->fillRect(ScreenRect{150, 0, 100, 100}, Color(0.0f, 1.0f, 0.0f, 1.0f));
    render->setClip(nullptr);
    render->fillRect(ScreenRect{150, 150, 10, 10}, Color(0.0f, 1.0f, 0.0f, 1.0f));
  });
  // Counts only the quarter that the translucent square does not touch, 50x50 = 2500 pixels.
  EXPECT_EQ(s.count(kWhite, 50, 50, 100, 100), 2500);
  EXPECT_NEAR(channel(s.at(10, 10), 16), 128, 1) << "half-transparent black over white";
  EXPECT_EQ(s.count(kGreen, 150, 0, 250, 100), 100) << "only inside the clip";
  EXPECT_EQ(s.count(kGreen, 150, 150, 160, 160), 100) << "the clip is lifted";
  EXPECT_EQ(render->safeArea().w, 320.0f);
  EXPECT_EQ(render->screenSize(), Vec2(320.0f, 180.0f));
}

}  // namespace
}  // namespace qb::test
