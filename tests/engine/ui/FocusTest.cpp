// The menu focus: keys and pads drive every menu (the title's navigable canvas, any open
// panel) without a pointer, and keep away from a playing HUD; signs held back under the HUD.
#include <gtest/gtest.h>

#include "engine/render/WorldText.h"
#include "engine/ui/KeepClearOfUi.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiToggle.h"
#include "tests/engine/ui/UiFixture.h"

namespace qb {
namespace {

// Puts menu actions and device changes in as input events, runs a frame for each, and then checks
// which widget has the focus and what was pressed. Two menus are covered, a canvas marked
// navigable and an open panel that takes the focus until it is hidden, then a HUD that is neither
// and must stay without focus. Button presses are counted through pointers to the tests' own
// locals. The focus ring is looked for among the rectangles the fake backend has recorded, so
// older draws must be cleared before a new check. The last test uses the same fixture for world
// text that is hidden while a widget covers it.
class FocusTest : public test::UiFixture {
 protected:
  void act(const char* action) {
    in.feed({InputEvent::Kind::Action, action, {}});
    frame();
  }
  void device(const char* d) {
    in.feed({InputEvent::Kind::Device, d, {}});
    frame();
  }
  UiButton& button(const std::string& name, Vec2 offset, int* clicks, GameObject* parent = nullptr) {
    auto& b = widget<UiButton>(name, "center", offset, Vec2(60, 22), parent);
    b.addListener([clicks] { ++*clicks; });
    return b;
  }
  // Takes as a ring a rectangle that starts left of and above the widget and is wider than it: one
  // at x 98 with width 64 surrounds a widget at x 100 with width 60. Height is not compared, so a
  // larger background rectangle would match too.
  bool ringAround(const UiWidget& w) const {
    const ScreenRect& r = w.rect();
    for (const auto& d : fake->draws)
      if (d.kind == "rect" && d.rect.x < r.x && d.rect.y < r.y && d.rect.w > r.w) return true;
    return false;
  }
};

TEST_F(FocusTest, TheTitleIsDrivenByArrowsAndConfirmAndShowsItsFocusOnlyToKeysAndPads) {
  hud->getComponent<UiCanvas>()->navigable = true;
  int play = 0, training = 0, gear = 0;
  UiButton& p = button("Play", Vec2(0, 20), &play);
  UiButton& t = button("Training", Vec2(0, 50), &training);
  // Offsets run down the screen, so -70 puts the gear above Play, and 140 puts it well to the
  // right. Up must therefore reach a control that is not in the same column.
  UiButton& g = button("Gear", Vec2(140, -70), &gear);
  frame();
  EXPECT_EQ(ui.focused(), &p) << "the first control in data order";
  ui.gui();
  EXPECT_FALSE(ringAround(p)) << "no ring for a touch player";

  act(UiSystem::kMenuOk);
  EXPECT_EQ(play, 1) << "Enter presses PLAY at once";
  act(UiSystem::kMenuDown);
  EXPECT_EQ(ui.focused(), &t);
  act(UiSystem::kMenuDown);
  EXPECT_EQ(ui.focused(), &t) << "nothing further down: the focus stays";
  // The first step goes from Training back to Play, the second from Play to the gear.
  act(UiSystem::kMenuUp);
  act(UiSystem::kMenuUp);
  EXPECT_EQ(ui.focused(), &g) << "up from PLAY reaches the gear in the corner";
  act(UiSystem::kMenuOk);
  EXPECT_EQ(gear, 1);
  EXPECT_EQ(training, 0);
  EXPECT_FALSE(in.gameKeysBlocked()) << "a menu screen without a panel leaves the keys alone";

  // Without this, rectangles from earlier frames could answer for the frame being checked.
  fake->draws.clear();
  ui.gui();
  EXPECT_FALSE(ringAround(g)) << "scripted actions alone do not switch the device";
  for (const char* d : {"keyboard", "pad"}) {
    device(d);
    fake->draws.clear();
    ui.gui();
    EXPECT_TRUE(ringAround(g)) << d;
  }
}

TEST_F(FocusTest, AnOpenPanelTakesTheKeysThenGivesTheFocusBack) {
  hud->getComponent<UiCanvas>()->navigable = true;
  int play = 0, close = 0, other = 0;
  UiButton& p = button("Play", Vec2(0, 40), &play);
  button("Second", Vec2(0, 70), &other);
  // The focus leaves Play first. Otherwise the check at the end could not tell a restored focus
  // from one that fell back to the first control.
  act(UiSystem::kMenuDown);
  ASSERT_NE(ui.focused(), &p);
  UiWidget* before = ui.focused();

  auto& panel = widget<UiPanel>("Panel", "center", Vec2(0), Vec2(200, 120));
  auto& flag = widget<UiToggle>("Flag", "topLeft", Vec2(10, 10), Vec2(16, 16), &panel.gameObject());
  auto& vol = widget<UiSlider>("Volume", "topLeft", Vec2(40, 10), Vec2(60, 8), &panel.gameObject());
  vol.setMaxValue(1.0f);
  vol.setValue(0.5f);
  button("Close", Vec2(0, 40), &close, &panel.gameObject());
  frame();
  EXPECT_EQ(ui.focused(), &flag) << "the panel's first control";
  EXPECT_TRUE(ui.menuOpen());

  // The key is never released in this test, which is what lets the last check see it held again
  // once the panel is gone.
  in.pressKey("A");
  frame();
  EXPECT_FALSE(in.keyHeld("A")) << "game keys wait while a panel has the keys";
  EXPECT_EQ(in.deviceStick("move"), Vec2(0.0f));

  act(UiSystem::kMenuOk);
  EXPECT_TRUE(flag.isOn()) << "confirm flips a toggle";
  // On the toggle, right moves the focus on to the slider; the same action on the slider changes
  // its value instead, 0.5 to 0.6. Two lefts then give 0.4.
  act(UiSystem::kMenuRight);
  EXPECT_EQ(ui.focused(), &vol);
  act(UiSystem::kMenuRight);
  EXPECT_FLOAT_EQ(vol.value(), 0.6f) << "left and right turn a slider by a tenth";
  act(UiSystem::kMenuLeft);
  act(UiSystem::kMenuLeft);
  EXPECT_FLOAT_EQ(vol.value(), 0.4f);
  EXPECT_EQ(ui.focused(), &vol) << "a slider keeps the focus while it turns";
  EXPECT_EQ(play + other, 0) << "nothing behind the panel is pressed";

  act(UiSystem::kMenuBack);
  EXPECT_EQ(close, 1) << "back presses the panel's Close";
  // The Close listener only counts, so the panel stays open until it is hidden here.
  panel.Hide();
  frame();
  EXPECT_FALSE(ui.menuOpen());
  EXPECT_EQ(ui.focused(), before) << "the title gets its focus back";
  EXPECT_TRUE(in.keyHeld("A")) << "a key still held reads held again";
}

TEST_F(FocusTest, APlayingHudTakesNoFocusAndArrowsPressNothing) {
  int slot = 0;
  button("Slot", Vec2(0, 0), &slot);
  // A keyboard is in use, so the missing focus comes from the HUD and not from the device.
  device("keyboard");
  for (const char* a : {UiSystem::kMenuDown, UiSystem::kMenuOk, UiSystem::kMenuBack}) act(a);
  EXPECT_EQ(ui.focused(), nullptr);
  EXPECT_EQ(slot, 0);
  in.pressKey("A");
  frame();
  EXPECT_TRUE(in.keyHeld("A"));
}

}  // namespace
}  // namespace qb

namespace qb {
namespace {

// A sign's world text is not drawn while the camera puts it under a shown widget.
TEST_F(FocusTest, WorldTextUnderAWidgetIsHeldBackUntilItIsClear) {
  widget<UiButton>("Gear", "topLeft", Vec2(0), Vec2(40, 20));
  auto& sign = world.createObject("Sign");
  auto& text = sign.addComponent<WorldText>();
  text.text = "jump up through the wood";
  // An opacity other than 1 shows that the text gets its own value back and not simply full
  // opacity.
  text.color.a = 0.9f;
  sign.addComponent<KeepClearOfUi>();
  // The fake screen maps 100 pixels to a world unit about its centre (960, 540).
  struct Spot {
    // The first spot lands at 960 - 860 = 100 and 540 - 480 = 60 pixels, under the gear in the
    // corner; the second is the middle of the screen. Going back to the first checks that the text
    // hides again after it has been shown.
    Vec2 world;
    bool hidden;
  } spots[] = {{{-8.6f, 4.8f}, true}, {{0.0f, 0.0f}, false}, {{-8.6f, 4.8f}, true}};
  for (const Spot& s : spots) {
    sign.transform().setPosition(Vec3(s.world, 0.0f));
    frame();
    EXPECT_EQ(sign.getComponent<KeepClearOfUi>()->hidden(), s.hidden) << s.world.x;
    EXPECT_FLOAT_EQ(text.color.a, s.hidden ? 0.0f : 0.9f) << "its own opacity comes back";
  }
}

}  // namespace
}  // namespace qb
