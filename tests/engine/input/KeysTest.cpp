// Game keys through the input module: the press rule for frames that run zero, one or two
// physics steps, bindings from physical keys, focus loss, pads plugged and unplugged.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "tests/support/TestSupport.h"

namespace qb {
namespace {

// Counts what frame code and physics-step code see of one key.
class KeyProbe : public Component {
 public:
  std::string key = "space";
  int stepDowns = 0, stepUps = 0, stepsHeld = 0, frameDowns = 0, framesHeld = 0;
  void reset() { stepDowns = stepUps = stepsHeld = frameDowns = framesHeld = 0; }
  void fixedUpdate() override {
    stepDowns += input::pressed(key);
    stepUps += input::released(key);
    stepsHeld += input::held(key);
  }
  void update() override {
    frameDowns += input::pressed(key);
    framesHeld += input::held(key);
  }
};

class InputFixture : public ::testing::Test {
 protected:
  World world;
  InputSystem in{world};
  KeyProbe* probe = nullptr;
  void SetUp() override {
    world.addSubsystem(&in);
    probe = &world.createObject("probe").addComponent<KeyProbe>();
    world.tick(0.0f);  // start the probe
  }
  void TearDown() override { world.removeSubsystem(&in); }

  static SDL_Event keyEvent(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    return e;
  }
  static SDL_Event padButton(int pad, SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
  }
  static SDL_Event padAxis(int pad, SDL_GameControllerAxis a, Sint16 v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = v;
    return e;
  }
  static SDL_Event padRemoved(int pad) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    return e;
  }
};

// One press is seen by exactly one physics step and one frame, however the frames fall on
// the physics steps (a step every 0.02 s).
TEST_F(InputFixture, PressSeenByOneStepWhateverTheStepsPerFrame) {
  struct Case {
    const char* name;
    std::vector<float> frames;  // durations from the frame that reads the press on
    int stepsInPressFrame;
  };
  const Case cases[] = {
      {"one step a frame", {0.02f, 0.02f, 0.02f}, 1},
      {"two steps in the press frame", {0.04f, 0.04f}, 2},
      {"no step until two frames later", {0.0f, 0.005f, 0.02f, 0.02f}, 0},
      {"five steps at once", {0.1f, 0.02f}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    probe->reset();
    in.pressKey("space");
    const long long before = world.time().stepCount;
    world.tick(c.frames[0]);
    EXPECT_EQ(world.time().stepCount - before, c.stepsInPressFrame);
    for (size_t i = 1; i < c.frames.size(); ++i) world.tick(c.frames[i]);
    EXPECT_EQ(probe->stepDowns, 1);
    EXPECT_EQ(probe->frameDowns, 1);
    in.releaseKey("space");
    for (float f : c.frames) world.tick(f);
    EXPECT_EQ(probe->stepUps, 1);
    world.tick(0.02f);
  }
}

TEST_F(InputFixture, TapShorterThanAFrameStillReadsHeldForOneStep) {
  in.pressKey("W");
  in.releaseKey("W");
  probe->key = std::string("w");  // not `= "w"`: GCC 12 warns wrongly there (-Wrestrict, bug 105651)
  world.tick(0.04f);              // two steps: only the first sees the tap
  EXPECT_EQ(probe->stepsHeld, 1);
  EXPECT_EQ(probe->stepDowns, 1);
  EXPECT_EQ(probe->framesHeld, 1);
  world.tick(0.02f);
  EXPECT_EQ(probe->stepsHeld, 1);
  EXPECT_FALSE(in.keyHeld("W"));
}

TEST_F(InputFixture, PhysicalKeysDriveGameKeysThroughBindings) {
  // Both the letter and the arrow hold "A"; letting go of one keeps it held.
  in.queueSdlEvent(keyEvent(SDL_SCANCODE_A, true));
  in.queueSdlEvent(keyEvent(SDL_SCANCODE_LEFT, true));
  world.tick(0.02f);
  EXPECT_TRUE(in.keyHeld("A"));
  EXPECT_TRUE(in.keyHeld("a"));
  in.queueSdlEvent(keyEvent(SDL_SCANCODE_A, false));
  world.tick(0.02f);
  EXPECT_TRUE(in.keyHeld("A"));
  in.queueSdlEvent(keyEvent(SDL_SCANCODE_LEFT, false));
  world.tick(0.02f);
  EXPECT_FALSE(in.keyHeld("A"));
  EXPECT_TRUE(in.keyUp("A"));

  // A key the bindings do not name is the game key of its own name.
  in.queueSdlEvent(keyEvent(SDL_SCANCODE_G, true));
  world.tick(0.02f);
  EXPECT_TRUE(in.keyHeld("G"));

  // A bound action fires once per press, not while held.
  in.queueSdlEvent(keyEvent(SDL_SCANCODE_E, true));
  world.tick(0.02f);
  EXPECT_EQ(in.actionsPressed(), std::vector<std::string>{"pickup"});
  world.tick(0.02f);
  EXPECT_TRUE(in.actionsPressed().empty());
}

TEST_F(InputFixture, KeyboardHidesOnScreenControlsAndTouchShowsThem) {
  EXPECT_TRUE(in.touchControlsVisible());
  in.queueSdlEvent(keyEvent(SDL_SCANCODE_D, true));
  world.tick(0.02f);
  EXPECT_FALSE(in.touchControlsVisible());
  in.fingerDown(7, {100, 100});
  world.tick(0.02f);
  EXPECT_TRUE(in.touchControlsVisible());
}

TEST_F(InputFixture, LosingFocusReleasesFingersAndKeys) {
  in.queueSdlEvent(keyEvent(SDL_SCANCODE_SPACE, true));
  in.fingerDown(1, {10, 10});
  in.fingerDown(2, {50, 10});
  world.tick(0.02f);
  ASSERT_EQ(in.fingers().size(), 2u);
  ASSERT_TRUE(in.keyHeld("space"));

  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  in.queueSdlEvent(focus);
  world.tick(0.02f);
  for (const Finger& f : in.fingers()) {
    EXPECT_TRUE(f.ended);
    EXPECT_TRUE(f.cancelled);
  }
  EXPECT_FALSE(in.keyHeld("space"));
  world.tick(0.02f);
  EXPECT_TRUE(in.fingers().empty());
}

TEST_F(InputFixture, PadButtonsSticksAndUnplugging) {
  in.attachPad(3);
  in.attachPad(4);
  in.queueSdlEvent(padButton(3, SDL_CONTROLLER_BUTTON_A, true));  // jump is the game key W
  in.queueSdlEvent(padAxis(3, SDL_CONTROLLER_AXIS_LEFTX, 32767));
  in.queueSdlEvent(padAxis(3, SDL_CONTROLLER_AXIS_LEFTY, -32768));  // pads read y down
  world.tick(0.02f);
  EXPECT_TRUE(in.keyHeld("W"));
  EXPECT_EQ(in.deviceStick("move"), Vec2(1.0f, 1.0f));
  EXPECT_EQ(in.deviceStick("aim"), Vec2(0.0f));
  EXPECT_EQ(in.padInUse(), 3);
  EXPECT_FALSE(in.touchControlsVisible());

  // Unplugging a pad nobody uses changes nothing.
  in.queueSdlEvent(padRemoved(4));
  world.tick(0.02f);
  EXPECT_FALSE(world.paused());

  // Unplugging the pad in use pauses and lets go of its buttons.
  in.queueSdlEvent(padRemoved(3));
  world.tick(0.02f);
  EXPECT_TRUE(world.paused());
  EXPECT_FALSE(in.keyHeld("W"));
  EXPECT_EQ(in.padCount(), 0);

  // The player coming back on another device carries on.
  in.queueSdlEvent(keyEvent(SDL_SCANCODE_D, true));
  world.tick(0.02f);
  EXPECT_FALSE(world.paused());
}

TEST_F(InputFixture, APauseSomeoneElseMadeIsNotLifted) {
  in.attachPad(1);
  in.queueSdlEvent(padButton(1, SDL_CONTROLLER_BUTTON_B, true));
  world.tick(0.02f);
  world.setPaused(true);  // the app went to the background
  in.queueSdlEvent(padRemoved(1));
  world.tick(0.02f);
  in.queueSdlEvent(keyEvent(SDL_SCANCODE_D, true));
  world.tick(0.02f);
  EXPECT_TRUE(world.paused());
}

}  // namespace
}  // namespace qb
