// Lights and fades: the global flash and its decay (out-of-range flashes resting at once,
// overlapping decays adding up), the dimming light stopping at darkness, the dissolve going out,
// home and back twice as fast, re-arming, and the glow fading out in about a second.
#include <cmath>

#include "engine/render/Light2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/effects/AdjustLight.h"
#include "game/effects/Dissovle.h"
#include "game/effects/GlobalLight.h"
#include "game/effects/shining.h"
#include "tests/game/effects/GameScene.h"

namespace game {
namespace {

// Checks light and sprite fades by ticking a world in small fixed frames and comparing the drawn
// values with hand-worked sums. Each fixture builds its object and runs one frame before the test
// acts on it, so the components have started. Most durations are counted in frames of 0.01 s, one
// decay or fade step per frame for each running routine, so two overlapping routines halve the
// count.
class LightsTest : public test::GameScene {
 protected:
  GlobalLight& globalLight() {
    qb::GameObject& go = world().createObject("GlobalLight");
    auto& l = go.addComponent<qb::Light2D>();
    l.type = qb::Light2D::Type::Global;
    light_ = &l;
    // The light goes on the object before GlobalLight, and the step below lets the component
    // start, so a test can call setLight straight away. light_ is set here, so framesToRest needs
    // this call first.
    GlobalLight& g = go.addComponent<GlobalLight>();
    step();
    return g;
  }
  /// Frames of 1/100 s until the light rests at 1; the number of frames, or -1.
  int framesToRest(int limit = 2000) {
    // The check comes before the tick, so a light already at rest gives 0. The comparison is
    // exact: a decay that stopped near kRest without landing on it would run out the limit and
    // give -1.
    for (int i = 0; i < limit; ++i) {
      if (light_->intensity == GlobalLight::kRest) return i;
      world().tick(0.01f);
    }
    return -1;
  }
  qb::Light2D* light_ = nullptr;
};

TEST_F(LightsTest, AFlashOfTwentyDecaysBackToOneInAbout543Steps) {
  GlobalLight& g = globalLight();
  EXPECT_EQ(GlobalLight::instance.get(), &g);
  g.setLight(20);
  EXPECT_NEAR(light_->intensity, 20.0f - 0.035f, 1e-5f) << "the first decay step runs at once";
  world().tick(0.01f);
  EXPECT_NEAR(light_->intensity, 20.0f - 0.07f, 1e-4f);
  const int frames = framesToRest();
  // From 20 down to 1 at 0.035 a step is 19 / 0.035 = 542.9, so 543 steps. Two have already run,
  // one inside setLight and one in the tick above, which leaves 541.
  EXPECT_NEAR(frames, 541, 3) << "a flash of 20 should take about 543 steps";
  EXPECT_FLOAT_EQ(light_->intensity, 1.0f);
}

TEST_F(LightsTest, OutOfRangeFlashesRestAtOnceAndOverlappingDecaysAddUp) {
  GlobalLight& g = globalLight();
  for (int v : {21, 0, -5}) {
    SCOPED_TRACE(v);
    g.setLight(v);
    EXPECT_FLOAT_EQ(light_->intensity, 1.0f) << "a flash out of range never shows";
  }
  g.setLight(10);
  g.setLight(10);  // two decays from 10
  world().tick(0.01f);
  // The second call sets 10 again and takes its own first step, giving 9.965. The tick then runs
  // both decays, 9.965 - 0.07 = 9.895, which is three steps below 10.
  EXPECT_NEAR(light_->intensity, 10.0f - 0.035f * 3, 1e-4f) << "the second decay did not join the first";
  // Two decays take 0.07 a frame, so the remaining 8.895 needs about 128 frames. A single decay
  // would need about 255 and fail the limit.
  EXPECT_LT(framesToRest(), 140);
}

TEST_F(LightsTest, AFlashLightOverASkyRestsAtItsOwnLevel) {
  GlobalLight& g = globalLight();
  g.rest = 0.0f;
  light_->intensity = 0.0f;
  g.setLight(20);
  // 20 / 0.035 is about 572 steps, so 700 frames leave room to spare. The loop ends early once no
  // routine is left, and the check in each frame catches a last step that overshoots 0.
  for (int i = 0; i < 700 && world().routineCount() > 0; ++i) {
    world().tick(0.01f);
    ASSERT_GE(light_->intensity, 0.0f) << "the flash light went below darkness";
  }
  EXPECT_EQ(light_->intensity, 0.0f) << "it came to rest above the sky's own light";
}

TEST_F(LightsTest, AFlashDecaysBackToTheMoodTheLightHadBeforeIt) {
  GlobalLight& g = globalLight();
  for (float mood : {0.7f, 1.3f}) {  // a night sky's dim light, a purple sky's bright one
    SCOPED_TRACE(mood);
    light_->intensity = mood;  // as the sky sets it when the stage starts
    g.setLight(20);
    for (int i = 0; i < 100; ++i) world().tick(0.01f);
    g.setLight(20);  // a second bulb bursts during the decay
    for (int i = 0; i < 1000 && world().routineCount() > 0; ++i) world().tick(0.01f);
    EXPECT_EQ(world().routineCount(), 0u);
    EXPECT_FLOAT_EQ(light_->intensity, mood);
    g.setLight(0);  // out of range: back to the mood at once
    EXPECT_FLOAT_EQ(light_->intensity, mood);
  }
}

TEST_F(LightsTest, AdjustLightStartsAtTwoAndStopsAtDarkness) {
  qb::GameObject& go = world().createObject("Spark");
  auto& l = go.addComponent<qb::Light2D>();
  auto& a = go.addComponent<AdjustLight>();
  a.myLight = qb::Handle<qb::Light2D>(&l);
  world().tick(0.0f);  // the first frame: set to 2, then the frame's own dimming
  EXPECT_FLOAT_EQ(l.intensity, 2.0f - 0.002f);
  world().tick(0.1f);
  EXPECT_NEAR(l.intensity, 2.0f - 0.104f, 1e-4f);
  // The frame before took 0.102, so 40 more like it would take about 4 from the 1.9 left. Only a
  // stop at 0 can give the exact value below.
  for (int i = 0; i < 40; ++i) world().tick(0.1f);
  EXPECT_EQ(l.intensity, 0.0f) << "the light went below darkness";
}

class FadeTest : public test::GameScene {
 protected:
  void SetUp() override {
    GameScene::SetUp();
    qb::GameObject& go = world().createObject("Ghostly");
    go.transform().setPosition(qb::Vec3(3.0f, 2.0f, 0.0f));
    sr_ = &go.addComponent<qb::SpriteRenderer>();
    d_ = &go.addComponent<Dissovle>();
    // The object starts at y 2, well above this limit, so nothing dissolves until a test moves it
    // or raises the limit. The home point (1, 5) differs from the start in both axes, so going
    // home shows.
    d_->heghtLimit = -10.0f;
    d_->x = 1.0f;
    d_->y = 5.0f;
    go_ = &go;
    step();
  }
  // Reads the value handed to the sprite's material, which shows that a fade reached the drawing
  // and not just the component's own field.
  float drawnFade() const { return sr_->material().getFloat("_Fade"); }
  /// Frames of 1/100 s until `done` holds; the count, or -1.
  template <class F>
  int framesUntil(F done, int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return i;
      world().tick(0.01f);
    }
    return -1;
  }
  qb::GameObject* go_ = nullptr;
  qb::SpriteRenderer* sr_ = nullptr;
  Dissovle* d_ = nullptr;
};

TEST_F(FadeTest, FallingBelowTheLimitDissolvesGoesHomeAndComesBackTwiceAsFast) {
  go_->transform().setPosition(qb::Vec3(3.0f, -11.0f, 0.0f));
  ASSERT_GE(framesUntil([&] { return d_->dissovle; }), 0) << "falling below the limit dissolved nothing";
  const int out = framesUntil([&] { return !d_->dissovle; });
  // The frame that set the flag has already taken one step of the 100, so about 99 are left to
  // count.
  EXPECT_NEAR(out, 99, 2) << "going out takes 100 steps of 0.01";
  EXPECT_EQ(go_->transform().position(), qb::Vec3(1.0f, 5.0f, 0.0f)) << "not moved home";
  EXPECT_TRUE(d_->one) << "reaching 0 re-arms the height trigger";
  const int back = framesUntil([&] { return !d_->loop; });
  // Each routine adds 0.01 a frame, so two together add 0.02 and climb from 0 to 1 in 50 frames.
  EXPECT_NEAR(back, 50, 2) << "two routines raise it together";
  EXPECT_FLOAT_EQ(drawnFade(), 1.0f);
  world().tick(0.01f);
  EXPECT_EQ(world().routineCount(), 0u) << "a fade routine kept running";
}

TEST_F(FadeTest, KeepsDissolvingWhileItKeepsFallingAndEnDisTwiceGoesOutTwiceAsFast) {
  // Home is at y 5, still under this limit, so going home does not end the cycle.
  d_->heghtLimit = 100.0f;  // always below: it dissolves again each time it is re-armed
  ASSERT_GE(framesUntil([&] { return d_->dissovle; }), 0);
  ASSERT_GE(framesUntil([&] { return !d_->dissovle; }), 0) << "it never went home";
  go_->transform().setPosition(qb::Vec3(7.0f, 7.0f, 0.0f));  // still below the limit
  EXPECT_GE(framesUntil([&] { return go_->transform().position().x == 1.0f; }, 200), 0)
      << "re-armed below the limit, it did not dissolve and go home again";

  d_->heghtLimit = -100.0f;
  // With the limit out of reach, any fade under way is left to finish. The count is not used; the
  // assertion on the fade below catches a sprite that never settled.
  framesUntil([&] { return !d_->loop && world().routineCount() == 0; }, 3000);
  ASSERT_FLOAT_EQ(d_->fade, 1.0f);
  d_->EnDis();
  d_->EnDis();
  const int out = framesUntil([&] { return !d_->dissovle; });
  // Two routines take 0.02 a frame, so the sprite is gone in about 50 frames where one dissolve
  // needs 100.
  EXPECT_NEAR(out, 49, 2) << "two dissolves should go out twice as fast";
}

TEST_F(FadeTest, DisDisOnAVisibleSpriteEndsAfterOneStep) {
  d_->DisDis();
  // The sprite is already at 1, so the raise has nothing to add and must not pass 1. Its routine
  // may still be waiting, and the tick below lets it end.
  EXPECT_FLOAT_EQ(d_->fade, 1.0f);
  EXPECT_FALSE(d_->loop);
  world().tick(0.02f);
  EXPECT_EQ(world().routineCount(), 0u);
  EXPECT_FLOAT_EQ(drawnFade(), 1.0f);
}

TEST_F(FadeTest, ShiningFadesOutInAboutASecondAtSixtyFrames) {
  qb::GameObject& go = world().createObject("Glow");
  auto& sr = go.addComponent<qb::SpriteRenderer>();
  auto& s = go.addComponent<shining>();
  world().tick(0.0f);
  EXPECT_FLOAT_EQ(sr.material().getFloat("_Fade"), 1.0f);
  int frames = 0;
  while (s.fade > 0.0f && frames < 200) {
    world().tick(1.0f / 60.0f);
    ++frames;
  }
  // The tolerance allows 62 to 65 frames at 60 a second. The cap of 200 in the loop only stops a
  // glow that never fades from hanging the test.
  EXPECT_NEAR(frames * (1.0f / 60.0f), 1.06f, 0.03f);
  EXPECT_EQ(sr.material().getFloat("_Fade"), 0.0f);
}

}  // namespace
}  // namespace game
