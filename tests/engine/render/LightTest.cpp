// 2D lights in headless screenshots: a global light scales lit layers, a point light brightens its
// area, intensities above 1 brighten (a flash of 20 floods the scene), unlit layers keep their
// colours, lights can be limited to some layers.
#include <gtest/gtest.h>

#include "engine/render/Light2D.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace qb::test {
namespace {

// On grey sprites the red checks expect 128 times the summed light, clamped to 0..255; a slack of
// 1 allows for rounding.
class Lights : public RenderScene {
 protected:
  /// A grey sheet covering the whole view.
  SpriteRenderer& backdrop(const std::string& layer = "Default") {
    auto& sr = sprite("test/gray", Vec3(0.0f), layer, -10);
    // The sprite is 8 px, or 0.2 units, so a scale of 50 makes it 10 units wide and high, more
    // than the 8 x 4.5 in view.
    sr.transform().setLocalScale(Vec3(50.0f, 50.0f, 1.0f));
    return sr;
  }
  // The returned reference lets a test change the light between frames.
  Light2D& light(Light2D::Type type, float intensity, Vec3 pos = Vec3(0.0f), float radius = 1.0f) {
    auto& go = world.createObject("Light");
    go.transform().setPosition(pos);
    auto& l = go.addComponent<Light2D>();
    l.type = type;
    l.intensity = intensity;
    l.radius = radius;
    return l;
  }
  static int red(const Shot& s, float wx, float wy) { return channel(s.at(px(wx), py(wy)), 16); }
};

TEST_F(Lights, APointLightBrightensItsAreaOverTheGlobalLight) {
  backdrop();
  light(Light2D::Type::Global, 0.5f);
  light(Light2D::Type::Point, 1.5f, Vec3(1.0f, 0.0f, 0.0f), 1.0f);
  const Shot s = frame();
  EXPECT_NEAR(red(s, -2.0f, 1.5f), 64, 1) << "far from the point light: grey x 0.5";
  EXPECT_EQ(red(s, 1.0f, 0.0f), 255) << "under it: grey x (0.5 + 1.5), clamped";
  // innerRadius keeps its default here, so the light at distance 0.5 is only bounded by the two
  // levels, not pinned to a value.
  const int halfway = red(s, 1.5f, 0.0f);
  EXPECT_GT(halfway, 64);
  EXPECT_LT(halfway, 255);
  EXPECT_NEAR(red(s, 2.2f, 0.0f), 64, 1) << "beyond its radius";
}

TEST_F(Lights, GlobalIntensityScalesTheSceneAboveOneBrightensAndTwentyFloodsIt) {
  backdrop();
  auto& g = light(Light2D::Type::Global, 1.0f);
  struct Case {
    float intensity;
    int expected;
  };
  // 20 x 128 = 2560 must clamp to 255 and -2 x 128 to 0, rather than wrap in an 8-bit channel. The
  // same light is reused, so each frame must pick up its new intensity.
  for (const Case c :
       {Case{1.0f, 128}, Case{0.25f, 32}, Case{1.5f, 192}, Case{20.0f, 255}, Case{0.0f, 0}, Case{-2.0f, 0}}) {
    g.intensity = c.intensity;
    EXPECT_NEAR(red(frame(), 0.0f, 0.0f), c.expected, 1) << "intensity " << c.intensity;
  }
  // Colour scales each channel separately: red 128 x 0.5 x 1 = 64, green 0, blue 128 x 0.5 x 0.5 =
  // 32.
  g.intensity = 0.5f;
  g.color = Color(1.0f, 0.0f, 0.5f, 1.0f);
  const std::uint32_t p = frame().at(px(0.0f), py(0.0f));
  EXPECT_NEAR(channel(p, 16), 64, 1);
  EXPECT_EQ(channel(p, 8), 0);
  EXPECT_NEAR(channel(p, 0), 32, 1);
}

TEST_F(Lights, UnlitLayersAndScenesWithoutLightsShowTheirOwnColours) {
  backdrop();
  // This frame must come before the global light below is added, which darkens the sheet to 32.
  EXPECT_EQ(frame().at(px(0.0f), py(0.0f)), kGray) << "no light at all";
  sprite("test/gray", Vec3(1.0f, 0.0f, 0.0f), "unlit");
  light(Light2D::Type::Global, 0.25f);
  const Shot s = frame();
  EXPECT_NEAR(red(s, -1.0f, 0.0f), 32, 1);
  EXPECT_EQ(s.at(px(1.0f), py(0.0f)), kGray) << "the unlit layer ignores the light";
}

TEST_F(Lights, TargetLayersLimitWhichLayersALightReaches) {
  backdrop("Default");
  sprite("test/gray", Vec3(1.0f, 0.0f, 0.0f), "Foreground");
  light(Light2D::Type::Global, 1.0f).targetLayers = {"Default"};
  // Default sums 1.0 + 0.5 = 1.5, giving 192; Foreground is named only here, so 0.5 gives 64.
  light(Light2D::Type::Global, 0.5f).targetLayers = {"Default", "Foreground"};
  const Shot s = frame();
  EXPECT_NEAR(red(s, -1.0f, 0.0f), 192, 1) << "Default gets both lights";
  EXPECT_NEAR(red(s, 1.0f, 0.0f), 64, 1) << "Foreground only the second";
}

TEST_F(Lights, AnUnlitLayerBetweenLitLayersKeepsTheDrawingOrder) {
  // Copying the current settings keeps the canvas height and scaling that SetUp chose; TearDown
  // later drops this layer list.
  RenderSettings s = RenderSettings::get();
  s.sortingLayers = {{"Back", true}, {"Default", true}, {"Glow", false}, {"Front", true}};
  RenderSettings::set(s);
  backdrop("Back");
  sprite("test/square", Vec3(0.0f), "Glow");
  sprite("test/green", Vec3(0.1f, 0.0f, 0.0f), "Front");
  light(Light2D::Type::Global, 0.5f);
  const Shot shot = frame();
  EXPECT_NEAR(red(shot, -2.0f, 0.0f), 64, 1) << "lit back layer";
  // The square covers columns 156 to 163 and the green sprite starts at 160, so column 157 shows
  // the square alone.
  EXPECT_EQ(shot.at(px(0.0f) - 3, py(0.0f)), kWhite) << "unlit middle layer, over the back";
  const std::uint32_t front = shot.at(px(0.1f), py(0.0f));
  EXPECT_EQ(channel(front, 16), 0) << "lit front layer over the unlit one";
  EXPECT_NEAR(channel(front, 8), 128, 1);
}

TEST_F(Lights, FalloffIsFullInsideTheInnerRadiusAndZeroAtTheRadius) {
  Light2D l;
  l.innerRadius = 0.5f;
  l.radius = 2.0f;
  EXPECT_EQ(l.falloff(0.0f), 1.0f);
  EXPECT_EQ(l.falloff(0.5f), 1.0f);
  EXPECT_GT(l.falloff(1.0f), l.falloff(1.5f));
  EXPECT_EQ(l.falloff(2.0f), 0.0f);
  EXPECT_EQ(l.falloff(9.0f), 0.0f);
  // innerRadius is still 0.5, so distance 0 lies inside it; the zero radius has to win.
  l.radius = 0.0f;
  EXPECT_EQ(l.falloff(0.0f), 0.0f) << "a light of no radius lights nothing";
}

TEST_F(Lights, PointLightsAddUp) {
  backdrop();
  light(Light2D::Type::Global, 0.0f);
  // With the inner radius equal to the radius there is no fade. This light stays for the second
  // frame, where 0.5 + 0.25 gives 96.
  light(Light2D::Type::Point, 0.5f, Vec3(0.0f), 3.0f).innerRadius = 3.0f;
  EXPECT_NEAR(red(frame(), 0.0f, 0.0f), 64, 1);
  light(Light2D::Type::Point, 0.25f, Vec3(0.0f), 3.0f).innerRadius = 3.0f;
  EXPECT_NEAR(red(frame(), 0.0f, 0.0f), 96, 1);
}

}  // namespace
}  // namespace qb::test
