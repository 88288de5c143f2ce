// Sprites in headless screenshots: pixels where they belong, flips and the (0, 180, z) mirror,
// sorting layers and order, colour clamping, the "_Fade" dissolve, missing pictures, culling.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Atlas.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace qb::test {
namespace {

using SpriteDraw = RenderScene;

// The tests here build a small world and render it with frame(), which returns the picture to read
// back. px() and py() turn world units into pixels, 40 to the unit from the middle of the 320 x
// 180 screen at (160, 90), with rows growing downward. Counts are exact because one texel covers
// one pixel.
TEST_F(SpriteDraw, PixelsLandWhereThePivotAndPositionPutThem) {
  sprite("test/arrow", Vec3(1.0f, 0.5f, 0.0f));
  const Shot s = frame();
  // Pivot (2, 1) at world (1, 0.5) = canvas (200, 70): texel (0, 0) lands on (198, 69).
  const int x = px(1.0f) - 2, y = py(0.5f) - 1;
  EXPECT_EQ(s.count(kRed, x, y, x + 2, y + 2), 4);
  EXPECT_EQ(s.count(kBlue, x + 2, y, x + 4, y + 2), 4);
  // Nothing else was drawn.
  EXPECT_EQ(s.count(kBlack, 0, 0, s.w, s.h), s.w * s.h - 8);
}

// A flipX and a half turn about y each swap the red and blue halves, so the two together cancel
// out. flipY changes nothing visible, since each half is a single colour.
TEST_F(SpriteDraw, FlipsAndHalfTurnsMirrorAboutThePivot) {
  struct Case {
    const char* name;
    bool flipX, flipY;
    Vec3 euler;
    bool redOnLeft;
  };
  const Case cases[] = {
      {"plain", false, false, Vec3(0.0f), true},
      {"flipX", true, false, Vec3(0.0f), false},
      {"half turn about y faces left", false, false, Vec3(0.0f, 180.0f, 0.0f), false},
      {"flipX while facing left", true, false, Vec3(0.0f, 180.0f, 0.0f), true},
      {"flipY keeps left and right", false, true, Vec3(0.0f), true},
      {"half turn about z", false, false, Vec3(0.0f, 0.0f, 180.0f), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& sr = sprite("test/arrow", Vec3(0.0f));
    sr.flipX = c.flipX;
    sr.flipY = c.flipY;
    sr.transform().setLocalEulerAngles(c.euler);
    const Shot s = frame();
    // The pivot is the middle of the 4 x 2 picture, so every flip and half turn covers this same
    // box and only the colours trade places.
    const int x = px(0.0f) - 2, y = py(0.0f) - 1;
    EXPECT_EQ(s.count(c.redOnLeft ? kRed : kBlue, x, y, x + 2, y + 2), 4);
    EXPECT_EQ(s.count(c.redOnLeft ? kBlue : kRed, x + 2, y, x + 4, y + 2), 4);
    remove(sr);
  }
}

TEST_F(SpriteDraw, QuarterTurnStandsTheSpriteUp) {
  auto& sr = sprite("test/arrow", Vec3(0.0f));
  sr.transform().setLocalEulerAngles(Vec3(0.0f, 0.0f, 90.0f));
  const Shot s = frame();
  // Turned a quarter anticlockwise: the red half (local left) now lies below the pivot.
  EXPECT_EQ(s.count(kRed, 159, 90, 161, 92), 4);
  // The 4 x 2 picture now stands 2 wide and 4 high about (160, 90): columns 159 and 160, rows 88
  // to 91. Blue, the local right, points up, which means the smaller row numbers.
  EXPECT_EQ(s.count(kBlue, 159, 88, 161, 90), 4);
}

TEST_F(SpriteDraw, ScaleAndParentsComposeIntoTheDrawnPose) {
  auto& parent = world.createObject("Parent");
  parent.transform().setPosition(Vec3(-1.0f, 0.0f, 0.0f));
  parent.transform().setLocalScale(Vec3(2.0f, 2.0f, 1.0f));
  auto& sr = sprite("test/square", Vec3(0.0f));
  // With false the sprite keeps its local scale of 1 and so takes on the parent's 2; the 16 x 16
  // pixels expected from an 8 x 8 picture depend on it.
  sr.transform().setParent(&parent.transform(), false);
  sr.transform().setLocalPosition(Vec3(0.5f, 0.0f, 0.0f));  // world x = -1 + 2 * 0.5 = 0
  const Shot s = frame();
  EXPECT_EQ(s.count(kWhite, 0, 0, s.w, s.h), 16 * 16);
  // The same total inside this box as on the whole screen means that no white lies outside it.
  EXPECT_EQ(s.count(kWhite, 152, 82, 168, 98), 16 * 16);
}

// The keys are compared in turn: a later one matters only when those before it are equal.
TEST_F(SpriteDraw, SortingLayersThenOrderThenDepthDecideWhatIsInFront) {
  struct Case {
    const char* name;
    const char* redLayer;
    int redOrder;
    float redZ;
    const char* greenLayer;
    int greenOrder;
    float greenZ;
    std::uint32_t front;
  };
  const Case cases[] = {
      {"later layer wins over order", "Foreground", -5, 0.0f, "Default", 50, 0.0f, kRed},
      {"higher order in one layer", "Default", 2, 0.0f, "Default", 1, 0.0f, kRed},
      {"lower order behind", "Default", 0, 0.0f, "Default", 1, 0.0f, kGreen},
      {"same order: nearer z in front", "Default", 0, -1.0f, "Default", 0, 1.0f, kRed},
      {"unknown layer counts as Default", "NoSuchLayer", 3, 0.0f, "Default", 2, 0.0f, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Red is created first, so a full tie would go to green; the four cases that expect red can
    // pass only through their sort keys.
    auto& red = sprite("test/square", Vec3(0.0f, 0.0f, c.redZ), c.redLayer, c.redOrder);
    red.color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    auto& green = sprite("test/green", Vec3(0.0f, 0.0f, c.greenZ), c.greenLayer, c.greenOrder);
    const Shot s = frame();
    EXPECT_EQ(s.at(px(0.0f), py(0.0f)), c.front);
    remove(red);
    remove(green);
  }
}

TEST_F(SpriteDraw, EqualSortKeysDrawInCreationOrder) {
  sprite("test/green", Vec3(0.0f));
  auto& later = sprite("test/square", Vec3(0.0f));
  EXPECT_EQ(frame().at(px(0.0f), py(0.0f)), kWhite);
  later.order = -1;
  EXPECT_EQ(frame().at(px(0.0f), py(0.0f)), kGreen);
}

TEST_F(SpriteDraw, ColourTintsAndBlendsChannelsAboveOneAreClampedOnlyWhenDrawn) {
  auto& back = sprite("test/green", Vec3(0.0f), "Default", 0);
  (void)back;
  auto& over = sprite("test/gray", Vec3(0.0f), "Default", 1);
  // Multiplied unclamped, grey 128 * 225 would saturate to white, so the grey read back below
  // shows that the clamp comes before the tint.
  over.color = Color(225.0f, 225.0f, 225.0f, 1.0f);  // the death-pixel white
  Shot s = frame();
  EXPECT_EQ(over.color.r, 225.0f);                   // kept as given
  EXPECT_EQ(s.at(px(0.0f), py(0.0f)), 0xFF808080u);  // grey x 1 (clamped): the picture as it is

  over.color = Color(1.0f, 0.0f, 0.0f, 1.0f);
  s = frame();
  EXPECT_EQ(s.at(px(0.0f), py(0.0f)), 0xFF800000u);

  over.color = Color(1.0f, 1.0f, 1.0f, 0.5f);  // half see-through over green
  s = frame();
  const std::uint32_t p = s.at(px(0.0f), py(0.0f));
  // Half of grey 128 over a green that has no red gives 64. The green channel gets 64 + 127 = 191;
  // the tolerances allow for rounding of the half alpha.
  EXPECT_NEAR(channel(p, 16), 64, 1);
  EXPECT_NEAR(channel(p, 8), 128 / 2 + 255 / 2, 2);

  over.color.a = 0.0f;
  EXPECT_EQ(frame().at(px(0.0f), py(0.0f)), kGreen);
}

TEST_F(SpriteDraw, FadeDissolvesEachSpriteOnItsOwn) {
  auto& a = sprite("test/square", Vec3(-1.0f, 0.0f, 0.0f));
  auto& b = sprite("test/square", Vec3(1.0f, 0.0f, 0.0f));
  // Top-left corners of the two 8 x 8 squares, whose pivots are in their middles: (116, 86) and
  // (196, 86).
  const int ax = px(-1.0f) - 4, bx = px(1.0f) - 4, y = py(0.0f) - 4;

  a.material().setFloat("_Fade", 0.0f);
  Shot s = frame();
  EXPECT_EQ(s.count(kBlack, ax, y, ax + 8, y + 8), 64) << "fade 0 draws nothing";
  EXPECT_EQ(s.count(kWhite, bx, y, bx + 8, y + 8), 64) << "the other sprite's material is its own";
  // The untouched sprite still reads 1, the value at which it is drawn whole.
  EXPECT_EQ(b.material().getFloat("_Fade"), 1.0f);

  a.material().setFloat("_Fade", 0.5f);
  s = frame();
  // Whatever is neither pure white nor pure black among the 64 pixels belongs to the glowing edge.
  const int white = s.count(kWhite, ax, y, ax + 8, y + 8), black = s.count(kBlack, ax, y, ax + 8, y + 8);
  EXPECT_GT(white, 0);
  EXPECT_GT(black, 0);
  EXPECT_GT(64 - white - black, 0) << "some pixels glow at the dissolving edge";

  a.material().setFloat("_Fade", 1.0f);
  EXPECT_EQ(frame().count(kWhite, ax, y, ax + 8, y + 8), 64) << "fade 1 shows every pixel";
}

TEST_F(SpriteDraw, FadeUncoversMorePixelsAsItRises) {
  auto& a = sprite("test/square", Vec3(0.0f));
  // Starts below any possible count, so that fade 0 may show no pixels at all.
  int last = -1;
  for (float f : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}) {
    a.material().setFloat("_Fade", f);
    const Shot s = frame();
    // Counts whatever is not background, glowing edge pixels included, so a pixel turning from
    // glow to white does not lower the count.
    const int shown = 64 - s.count(kBlack, px(0.0f) - 4, py(0.0f) - 4, px(0.0f) + 4, py(0.0f) + 4);
    EXPECT_GE(shown, last) << "at fade " << f;
    last = shown;
  }
  // Without this a sprite that stayed invisible at every fade would pass, since the loop only asks
  // that the count does not fall.
  EXPECT_EQ(last, 64);
}

TEST_F(SpriteDraw, FramesAndSpriteChangesShowAtOnce) {
  auto& sr = sprite("test/anim", Vec3(0.0f));
  EXPECT_EQ(frame().at(px(0.0f), py(0.0f)), kRed);
  sr.setSprite("test/anim:1");
  EXPECT_EQ(frame().at(px(0.0f), py(0.0f)), kGreen);
  sr.setSprite("");
  EXPECT_EQ(frame().at(px(0.0f), py(0.0f)), kBlack);
}

TEST_F(SpriteDraw, MissingPicturesAreLoggedOnceAndDrawNothing) {
  log::setCapture(true);
  // Empties the capture, so that messages from before this test are not counted.
  log::takeCaptured();
  // Three different failures, each with its own message: an unknown atlas, an unknown sprite in a
  // known atlas, and a frame number the sprite does not have.
  sprite("nosuchatlas/thing", Vec3(0.0f));
  sprite("test/nosuchsprite", Vec3(0.5f, 0.0f, 0.0f));
  sprite("test/anim:7", Vec3(-0.5f, 0.0f, 0.0f));
  Shot s = frame();
  // The second frame meets the same missing pictures again; a message logged per frame would then
  // be found twice.
  s = frame();
  EXPECT_EQ(s.count(kBlack, 0, 0, s.w, s.h), s.w * s.h);
  const std::string logged = log::takeCaptured();
  log::setCapture(false);
  auto occurrences = [&](const std::string& what) {
    int n = 0;
    // Each search resumes one character after the last match, which moves it forward until find()
    // reports npos.
    for (size_t at = logged.find(what); at != std::string::npos; at = logged.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(occurrences("atlas \"nosuchatlas\""), 1) << logged;
  EXPECT_EQ(occurrences("sprite \"nosuchsprite\" not found in atlas \"test\""), 1) << logged;
  EXPECT_EQ(occurrences("frame 7 draws nothing"), 1) << logged;
}

TEST_F(SpriteDraw, OffScreenSpritesAreCulled) {
  // The view reaches 4 units either side of the middle, so sprites at x 100 to 149 are far outside
  // it.
  for (int i = 0; i < 50; ++i) sprite("test/square", Vec3(100.0f + static_cast<float>(i), 0.0f, 0.0f));
  sprite("test/square", Vec3(0.0f));
  // The picture is not needed, but the counters below describe the frame drawn here.
  frame();
  EXPECT_EQ(render->stats().sprites, 1);
  EXPECT_EQ(render->stats().culled, 50);
}

TEST_F(SpriteDraw, InactiveAndDisabledSpritesAreNotDrawn) {
  auto& a = sprite("test/square", Vec3(-1.0f, 0.0f, 0.0f));
  auto& b = sprite("test/square", Vec3(1.0f, 0.0f, 0.0f));
  // Two separate switches are tried: the whole object for one sprite, the component alone for the
  // other.
  a.gameObject().setActive(false);
  b.setEnabled(false);
  EXPECT_EQ(frame().count(kWhite, 0, 0, 320, 180), 0);
  a.gameObject().setActive(true);
  b.setEnabled(true);
  // Two squares of 8 x 8 pixels: both are back, and whole.
  EXPECT_EQ(frame().count(kWhite, 0, 0, 320, 180), 128);
}

}  // namespace
}  // namespace qb::test
