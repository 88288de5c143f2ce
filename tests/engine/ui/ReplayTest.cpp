// A run recorded with --record-input plays back with --input to the same final state: touches on
// the joystick, a held key, an on-screen button and a toggle, over frames of uneven length.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/UiToggle.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TestSupport.h"

namespace qb {
namespace {

// Moves by the joystick and the keyboard every physics step, with a little play randomness.
class Walker : public Component {
 public:
  // Must be set before the first physics step, since the step uses it without a check.
  Handle<OnScreenJoystick> stick;
  Vec2 pos{0.0f};
  int jumps = 0;
  void fixedUpdate() override {
    // One random number is drawn in each step, so a step too many or too few changes both the
    // position and the generator's state.
    pos.x += stick->horizontal() * 0.1f + world().random().range(-0.001f, 0.001f);
    if (input::held("space")) pos.y += 0.05f;
    // A press adds a whole unit against 0.05 for a held step, so a press lost or seen twice stands
    // out in the final height.
    if (input::pressed("space")) pos.y += 1.0f;
  }
  void Jump() { ++jumps; }
};

// A complete small game, built the same way for the recording and for the playback, so recorded
// touches meet the same widgets in the same places. The world is declared first because the input
// and UI systems are constructed from it; it is therefore also destroyed last.
struct PlayedRun {
  World world;
  InputSystem in{world};
  UiSystem ui{world, in};
  Walker* walker = nullptr;
  OnScreenJoystick* stick = nullptr;
  OnScreenButton* jump = nullptr;
  UiToggle* toggle = nullptr;

  PlayedRun() {
    registerUiComponents(ComponentRegistry::global());
    // The button finds its operation by name, so "Jump" has to be registered for onPress to reach
    // the walker.
    ComponentRegistry::global().add<Walker>("Walker").op("Jump", &Walker::Jump);
    world.addSubsystem(&in);
    world.addSubsystem(&ui);
    ui.setBackend(std::make_unique<test::FakeBackend>());
    GameObject& hud = world.createObject("HUD");
    hud.addComponent<UiCanvas>();
    auto place = [&](UiWidget& w, const char* anchor, Vec2 off, Vec2 size) {
      UiAnchor::fromName(anchor, w.anchor);
      w.offset = off;
      w.size = size;
    };
    stick = &world.createObject("Move", &hud).addComponent<OnScreenJoystick>();
    place(*stick, "bottomLeft", {16, -16}, {40, 40});
    jump = &world.createObject("Jump", &hud).addComponent<OnScreenButton>();
    place(*jump, "bottomRight", {-8, -8}, {24, 24});
    toggle = &world.createObject("Sound", &hud).addComponent<UiToggle>();
    place(*toggle, "topRight", {-8, 8}, {10, 10});
    walker = &world.createObject("Walker").addComponent<Walker>();
    walker->stick = Handle<OnScreenJoystick>(stick);
    jump->onPress.add(&walker->gameObject(), "Jump");
  }
  // The world outlives both systems, so they are taken out before they are destroyed and it is not
  // left pointing at them.
  ~PlayedRun() {
    world.removeSubsystem(&ui);
    world.removeSubsystem(&in);
  }
  // Lays out first, because a widget's rectangle is only up to date after a layout and no frame
  // may have run yet.
  Vec2 centre(const UiWidget& w) {
    ui.layout();
    return Vec2(w.rect().x + w.rect().w / 2, w.rect().y + w.rect().h / 2);
  }
};

TEST(Replay, RecordedInputPlaysBackToTheSameFinalState) {
  const std::string file = test::makeTempDir("replay") + "/run.qbinput";
  // The lengths lie on both sides of the 0.02 s physics step: a frame of 1/120 s may run no step,
  // one of 1/30 s runs one or two. Input has to reach the right step all the same.
  const float durations[] = {1.0f / 60, 1.0f / 30, 1.0f / 120, 1.0f / 45};
  Vec2 recordedPos;
  int recordedJumps = 0;
  bool recordedToggle = false;
  std::uint64_t recordedRandom = 0;
  {
    PlayedRun a;
    a.world.seed(77);
    ASSERT_TRUE(a.in.startRecording(file, 77));
    const Vec2 m = a.centre(*a.stick), j = a.centre(*a.jump), t = a.centre(*a.toggle);
    for (int f = 0; f < 60; ++f) {
      if (f == 2) a.in.fingerDown(1, m);
      // The sideways offset swings between -20 and 100 pixels, mostly to the right, so the stick
      // changes from frame to frame and the walker still gets clearly away from its start.
      if (f > 2 && f < 30) a.in.fingerMove(1, m + Vec2(40.0f + std::sin(static_cast<float>(f)) * 60.0f, 10.0f));
      if (f == 30) a.in.fingerUp(1);
      if (f == 12) a.in.pressKey("space");
      if (f == 21) a.in.releaseKey("space");
      if (f == 15) a.in.fingerDown(2, j);
      if (f == 18) a.in.fingerUp(2);
      // Down and up come before the same tick, and the toggle must still flip once.
      if (f == 25) {
        a.in.fingerDown(3, t);
        a.in.fingerUp(3);
      }
      a.world.tick(durations[f % 4]);
    }
    ASSERT_TRUE(a.in.stopRecording());
    recordedPos = a.walker->pos;
    recordedJumps = a.walker->jumps;
    recordedToggle = a.toggle->isOn();
    recordedRandom = a.world.random().state();
  }
  // These checks make sure the recorded run did something; two runs in which nothing happened
  // would also match.
  ASSERT_EQ(recordedJumps, 1);
  ASSERT_TRUE(recordedToggle);
  ASSERT_GT(std::fabs(recordedPos.x), 0.5f);

  PlayedRun b;
  b.in.playScript(file);
  ASSERT_EQ(b.in.scriptSeed(), 77u);
  ASSERT_EQ(b.in.scriptEndFrame(), 60);
  b.world.seed(*b.in.scriptSeed());
  while (b.world.time().frameCount < *b.in.scriptEndFrame()) b.world.tick(b.in.scriptedFrameSeconds().value());
  // Compared exactly, without a tolerance: the same steps with the same input and random numbers
  // must give the same floats.
  EXPECT_EQ(b.walker->pos, recordedPos);
  EXPECT_EQ(b.walker->jumps, recordedJumps);
  EXPECT_EQ(b.toggle->isOn(), recordedToggle);
  EXPECT_EQ(b.world.random().state(), recordedRandom);
  // The 60 frames add up to about 1.208 s, which is 60.4 steps and so 60 whole ones. The small
  // term keeps rounding from losing a step when the time falls just short of a multiple.
  EXPECT_EQ(b.world.time().stepCount, static_cast<long long>(std::floor(b.world.time().frameTime / 0.02 + 1e-6)));
}

// A focus lost in the middle of a recorded run held frames there; the replay holds the same
// frames, and a replay that loses focus itself plays on.
TEST(Replay, FramesHeldByALostFocusAreHeldInThePlaybackAndNoOthers) {
  const std::string file = test::makeTempDir("replay-pause") + "/run.qbinput";
  Vec2 recordedPos;
  long long recordedHeld = 0;
  {
    PlayedRun a;
    a.world.seed(5);
    ASSERT_TRUE(a.in.startRecording(file, 5));
    // Space stays down for the whole run, so each step that runs raises the walker and a wrong
    // number of held frames shows in its position.
    a.in.pressKey("space");
    for (int f = 0; f < 90; ++f) {
      // Set before tick 20 and lifted before tick 50, so ticks 20 to 49 are held, 30 in all.
      if (f == 20) a.world.setPaused(true, World::PauseFocus);
      if (f == 50) a.world.setPaused(false, World::PauseFocus);
      a.world.tick(1.0f / 60);
    }
    ASSERT_TRUE(a.in.stopRecording());
    recordedPos = a.walker->pos;
    recordedHeld = a.world.time().heldFrames;
  }
  ASSERT_EQ(recordedHeld, 30);

  PlayedRun b;
  b.in.playScript(file);
  b.world.seed(5);
  while (b.world.time().frameCount < *b.in.scriptEndFrame()) {
    // Nothing lifts this pause again. If the playback obeyed it, further frames would be held and
    // the count would no longer match the recording.
    if (b.world.time().frameCount == 60) b.world.setPaused(true, World::PauseFocus);  // the replay's own
    b.world.tick(b.in.scriptedFrameSeconds().value());
  }
  EXPECT_EQ(b.world.time().heldFrames, recordedHeld);
  EXPECT_EQ(b.walker->pos, recordedPos);
}

}  // namespace
}  // namespace qb
