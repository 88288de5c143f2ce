// The on-screen controls: joystick shaping, fingers kept per joystick, buttons pressed once,
// controls hidden for keyboard players, mouse aiming.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/UiButton.h"
#include "tests/engine/ui/UiFixture.h"

namespace qb {
namespace {

using test::UiFixture;

TEST(OnScreenJoystickShape, DeadZoneAndSnapping) {
  struct Case {
    Vec2 raw;
    float deadZone;
    bool snapX, snapY;
    Vec2 expected;
  };
  const Case cases[] = {
      {{0, 0}, 0.1f, false, false, {0, 0}},
      {{0.05f, -0.05f}, 0.1f, false, false, {0, 0}},  // inside the dead zone
      {{0.25f, 0}, 0.25f, false, false, {0.25f, 0}},  // exactly on its edge passes
      {{0.35f, 0}, 0.1f, false, false, {0.35f, 0}},   // values keep their meaning (no rescale)
      {{3, 4}, 0.1f, false, false, {0.6f, 0.8f}},     // limited to the unit circle
      {{0.6f, 0.8f}, 0.1f, true, false, {1, 0.8f}},   // x snapped by the 45 degree sector
      {{0.6f, 0.8f}, 0.1f, true, true, {1, 1}},
      {{0.9f, 0.2f}, 0.1f, true, true, {1, 0}},
      {{-0.3f, -0.9f}, 0.1f, true, true, {0, -1}},
      {{-0.7f, 0.7f}, 0.1f, true, true, {-1, 1}},
      {{0.2f, -0.9f}, 0.1f, false, true, {0.2f, -1}},  // only y snapped
      {{0.06f, 0.06f}, 0.1f, true, true, {0, 0}},      // the dead zone comes before snapping
      {{0, -0.5f}, 0.0f, false, false, {0, -0.5f}},    // no dead zone: -0.5 drops through platforms
  };
  for (const Case& c : cases) {
    const Vec2 v = OnScreenJoystick::shape(c.raw, c.deadZone, c.snapX, c.snapY);
    EXPECT_NEAR(v.x, c.expected.x, 1e-6f) << c.raw.x << "," << c.raw.y;
    EXPECT_NEAR(v.y, c.expected.y, 1e-6f) << c.raw.x << "," << c.raw.y;
  }
}

// Reads both joysticks in every physics step, as the player controller does.
class StickReader : public Component {
 public:
  Handle<OnScreenJoystick> move, aim;
  Vec2 lastMove{0.0f}, lastAim{0.0f};
  void fixedUpdate() override {
    lastMove = move ? move->value() : Vec2(0.0f);
    lastAim = aim ? aim->value() : Vec2(0.0f);
  }
};

TEST_F(UiFixture, TwoFingersWorkTwoJoysticksAtOnce) {
  auto& move = widget<OnScreenJoystick>("Move", "bottomLeft", {16, -16}, {40, 40});
  auto& aim = widget<OnScreenJoystick>("Aim", "bottomRight", {-16, -16}, {40, 40});
  aim.stick = "aim";
  move.deadZone = aim.deadZone = 0.0f;
  auto& reader = world.createObject("Reader").addComponent<StickReader>();
  reader.move = Handle<OnScreenJoystick>(&move);
  reader.aim = Handle<OnScreenJoystick>(&aim);
  const Vec2 m = centreOf(move), a = centreOf(aim);
  const float r = move.rect().w / 2;  // knob travel in screen pixels

  in.fingerDown(1, m);
  in.fingerDown(2, a);
  frame();
  in.fingerMove(1, m + Vec2(r, 0));       // full right
  in.fingerMove(2, a + Vec2(0, -r / 2));  // half up (screen y runs down)
  frame();
  EXPECT_NEAR(move.horizontal(), 1.0f, 1e-5f);
  EXPECT_NEAR(aim.vertical(), 0.5f, 1e-5f);
  EXPECT_NEAR(reader.lastMove.x, 1.0f, 1e-5f);
  EXPECT_NEAR(reader.lastAim.y, 0.5f, 1e-5f);

  // The aiming thumb wanders over the other half of the screen: it keeps its joystick.
  in.fingerMove(2, m + Vec2(0, -r));
  frame();
  EXPECT_NEAR(move.horizontal(), 1.0f, 1e-5f);
  EXPECT_TRUE(aim.held());
  EXPECT_LT(aim.horizontal(), -0.9f);

  // Lifting one thumb releases exactly its joystick, to exactly zero.
  in.fingerUp(1);
  frame();
  EXPECT_EQ(move.value(), Vec2(0.0f));
  EXPECT_FALSE(move.held());
  EXPECT_TRUE(aim.held());
  in.fingerUp(2);
  frame();
  EXPECT_EQ(aim.value(), Vec2(0.0f));
  EXPECT_EQ(reader.lastAim, Vec2(0.0f));
}

TEST_F(UiFixture, JoystickTouchAreaIsLargerThanDrawnAndFloatingBaseFollowsTheFinger) {
  auto& move = widget<OnScreenJoystick>("Move", "bottomLeft", {40, -40}, {40, 40});
  move.mode = JoystickMode::Floating;
  move.deadZone = 0.0f;
  ui.layout();
  const ScreenRect drawn = move.rect();
  const Vec2 outside(drawn.x - 10, drawn.y - 10);  // beside the drawing, inside the margin
  ASSERT_FALSE(drawn.contains(outside));
  ASSERT_TRUE(move.touchRect().contains(outside));

  in.fingerDown(1, outside);
  frame();
  EXPECT_TRUE(move.held());
  EXPECT_EQ(move.value(), Vec2(0.0f));  // the base came to the finger
  EXPECT_EQ(move.baseCentre(), outside);
  in.fingerMove(1, outside + Vec2(-drawn.w / 2, 0));
  frame();
  EXPECT_NEAR(move.horizontal(), -1.0f, 1e-5f);
  in.fingerUp(1);
  frame();
  EXPECT_EQ(move.baseCentre(), Vec2(drawn.x + drawn.w / 2, drawn.y + drawn.h / 2));
}

TEST_F(UiFixture, HidingTheJoystickObjectLetsGoOfIt) {
  auto& aim = widget<OnScreenJoystick>("Aim", "center", {0, 0}, {40, 40});
  aim.deadZone = 0.0f;
  const Vec2 c = centreOf(aim);
  in.fingerDown(1, c);
  frame();
  in.fingerMove(1, c + Vec2(30, 0));
  frame();
  ASSERT_GT(aim.horizontal(), 0.0f);
  aim.gameObject().setActive(false);
  EXPECT_EQ(aim.value(), Vec2(0.0f));
  aim.gameObject().setActive(true);
  frame();
  EXPECT_FALSE(aim.held());
  EXPECT_EQ(aim.value(), Vec2(0.0f));
}

class Jumper : public Component {
 public:
  int jumps = 0, picks = 0;
  void Jump() { ++jumps; }
  void Pick() { ++picks; }
};

class ButtonTest : public UiFixture {
 protected:
  Jumper* target = nullptr;
  void SetUp() override {
    UiFixture::SetUp();
    ComponentRegistry::global().add<Jumper>("Jumper").op("Jump", &Jumper::Jump).op("Pick", &Jumper::Pick);
    target = &world.createObject("Player").addComponent<Jumper>();
  }
};

TEST_F(ButtonTest, OnScreenButtonCallsItsOperationOncePerPress) {
  auto& jump = widget<OnScreenButton>("Jump", "bottomRight", {-8, -8}, {24, 24});
  jump.onPress.add(&target->gameObject(), "Jump");
  const Vec2 c = centreOf(jump);

  in.fingerDown(5, c);
  frame();
  EXPECT_EQ(target->jumps, 1);
  for (int i = 0; i < 5; ++i) frame();  // held: no repeats
  in.fingerMove(5, c + Vec2(3, 3));
  frame();
  in.fingerUp(5);
  frame();
  EXPECT_EQ(target->jumps, 1);

  // Down and up within one frame is still one press.
  in.fingerDown(6, c);
  in.fingerUp(6);
  frame();
  EXPECT_EQ(target->jumps, 2);
}

TEST_F(ButtonTest, ActionKeyPressesItsButtonAndOnlyWhileShown) {
  auto& pick = widget<OnScreenButton>("Pickup", "bottomRight", {-40, -8}, {24, 24});
  pick.onPress.add(&target->gameObject(), "Pick");
  pick.action = "pickup";
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_E;
  in.queueSdlEvent(e);
  frame();
  EXPECT_EQ(target->picks, 1);
  frame();  // held key: no repeat
  EXPECT_EQ(target->picks, 1);

  // The game hides the pick-up button: its key does nothing.
  pick.gameObject().setActive(false);
  e.type = SDL_KEYUP;
  in.queueSdlEvent(e);
  frame();
  e.type = SDL_KEYDOWN;
  in.queueSdlEvent(e);
  frame();
  EXPECT_EQ(target->picks, 1);
}

TEST_F(ButtonTest, KeyboardPlayersDoNotSeeOnScreenControls) {
  auto& jump = widget<OnScreenButton>("Jump", "bottomRight", {-8, -8}, {24, 24});
  jump.onPress.add(&target->gameObject(), "Jump");
  auto& move = widget<OnScreenJoystick>("Move", "bottomLeft", {8, -8}, {40, 40});
  auto& slot = widget<UiButton>("Slot", "top", {0, 8}, {20, 20});
  frame();
  EXPECT_TRUE(fake->drewAt(jump.rect()));
  EXPECT_TRUE(fake->drewAt(move.rect()));

  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_D;
  in.queueSdlEvent(e);
  fake->draws.clear();
  frame();
  EXPECT_FALSE(fake->drewAt(jump.rect()));
  EXPECT_FALSE(fake->drewAt(move.rect()));
  EXPECT_TRUE(fake->drewAt(slot.rect()));  // ordinary UI stays

  // The mouse clicking where the hidden button is does not press it.
  const Vec2 c = centreOf(jump);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = static_cast<Sint32>(c.x);
  click.button.y = static_cast<Sint32>(c.y);
  in.queueSdlEvent(click);
  frame();
  EXPECT_EQ(target->jumps, 0);
  click.type = SDL_MOUSEBUTTONUP;
  in.queueSdlEvent(click);
  frame();

  // A touch brings them back, and that touch already works the control.
  in.fingerDown(9, c);
  fake->draws.clear();
  frame();
  EXPECT_EQ(target->jumps, 1);
  EXPECT_TRUE(fake->drewAt(jump.rect()));
}

TEST_F(ButtonTest, UiButtonClicksOnReleaseInsideOnly) {
  auto& slot = widget<UiButton>("Slot1", "top", {0, 8}, {20, 20});
  slot.onClick.add(&target->gameObject(), "Jump");
  const Vec2 c = centreOf(slot);
  struct Case {
    const char* name;
    Vec2 liftAt;
    bool loseFocus;
    int clicks;
  };
  const Case cases[] = {
      {"lifted on it", c, false, 1},
      {"slid off before lifting", c + Vec2(200, 0), false, 0},
      {"window lost focus", c, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    target->jumps = 0;
    in.fingerDown(3, c);
    frame();
    EXPECT_EQ(target->jumps, 0);
    if (k.loseFocus) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      in.queueSdlEvent(e);
    } else {
      in.fingerMove(3, k.liftAt);
      in.fingerUp(3);
    }
    frame();
    frame();
    EXPECT_EQ(target->jumps, k.clicks);
  }
}

TEST_F(UiFixture, MouseAimsTheAimJoystickTowardThePointer) {
  auto& aim = widget<OnScreenJoystick>("Aim", "bottomRight", {-16, -16}, {40, 40});
  aim.stick = "aim";
  GameObject& pivot = world.createObject("Pivot");
  pivot.transform().setPosition(Vec3(1.0f, 0.0f, 0.0f));  // 100 pixels right of the screen's centre
  aim.aimOrigin = Handle<GameObject>(&pivot);
  auto mouse = [&](Uint32 type, Vec2 at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = static_cast<Sint32>(at.x);
      e.motion.y = static_cast<Sint32>(at.y);
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<Sint32>(at.x);
      e.button.y = static_cast<Sint32>(at.y);
    }
    in.queueSdlEvent(e);
  };
  const Vec2 origin(1060, 540);
  mouse(SDL_MOUSEBUTTONDOWN, origin + Vec2(0, -300));  // straight above the pivot
  frame();
  EXPECT_NEAR(aim.horizontal(), 0.0f, 1e-5f);
  EXPECT_NEAR(aim.vertical(), 1.0f, 1e-5f);
  mouse(SDL_MOUSEMOTION, origin + Vec2(-50, 50));  // down-left
  frame();
  EXPECT_NEAR(aim.horizontal(), -0.70710678f, 1e-5f);
  EXPECT_NEAR(aim.vertical(), -0.70710678f, 1e-5f);
  mouse(SDL_MOUSEBUTTONUP, origin + Vec2(-50, 50));  // release fires: exactly zero
  frame();
  EXPECT_EQ(aim.value(), Vec2(0.0f));

  // A click that lands on a UI control works that control and does not aim.
  auto& slot = widget<UiButton>("Slot", "top", {0, 8}, {20, 20});
  mouse(SDL_MOUSEBUTTONDOWN, centreOf(slot));
  frame();
  EXPECT_EQ(aim.value(), Vec2(0.0f));
}

TEST_F(UiFixture, PadStickDrivesTheMoveJoystick) {
  auto& move = widget<OnScreenJoystick>("Move", "bottomLeft", {16, -16}, {40, 40});
  in.attachPad(0);
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = 0;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  e.caxis.value = -32768;
  in.queueSdlEvent(e);
  frame();
  EXPECT_EQ(move.horizontal(), -1.0f);
  e.caxis.value = 1000;  // resting stick noise stays inside the dead zone
  in.queueSdlEvent(e);
  frame();
  EXPECT_EQ(move.value(), Vec2(0.0f));
}

}  // namespace
}  // namespace qb
