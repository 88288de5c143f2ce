// The player's own controls layout: in the training room, the editor (opened over the settings
// screen) drags the jump button elsewhere and enlarges it; the HUD then draws it there at that
// size and a tap there jumps while a tap on its old place does not; the layout is kept over a
// reload, left-handed play mirrors it, Reset brings back the standard layout, and a damaged
// stored value falls back to the standard layout with a log line.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/OnScreenButton.h"
#include "game/hud/ControlsEditor.h"
#include "game/settings/setting_button.h"
#include "tests/game/TrainingRoomPlay.h"

namespace game::test {
namespace {

constexpr size_t kJump = 3;

class ControlsLayoutTest : public ::testing::Test, protected TrainingRoomPlay {
 protected:
  void SetUp() override {
    openRoom(1280, 720, 9, MyPlayerData{}, "controls-layout");
    play(0.2);
    standardJump_ = rect("HUD/Jump");
    standardStick_ = rect("HUD/MoveStick");
  }
  void TearDown() override { closeRoom(); }

  qb::ScreenRect rect(const std::string& path) {
    qb::GameObject* go = world().find(path);
    EXPECT_NE(go, nullptr) << path;
    return go ? go->getComponent<qb::UiWidget>()->rect() : qb::ScreenRect{};
  }
  static qb::Vec2 centre(const qb::ScreenRect& r) { return {r.x + r.w / 2.0f, r.y + r.h / 2.0f}; }
  ControlsEditor& editor() { return *ControlsEditor::instance.get(); }
  setting_button& settings() { return *world().findObjectOfType<setting_button>(); }
  void openEditor() {
    settings().HitButtonToTransiton();
    play(0.1);
    editor().Open();
    play(0.05);
  }
  void closeEditor() {
    editor().Done();
    play(0.05);
    settings().BackToTheGame();
    play(1.2);
  }
  void drag(qb::Vec2 from, qb::Vec2 to) {
    input().fingerDown(5, from);
    world().tick(1.0f / 60.0f);
    for (int i = 1; i <= 6; ++i) {
      input().fingerMove(5, from + (to - from) * (static_cast<float>(i) / 6.0f));
      world().tick(1.0f / 60.0f);
    }
    input().fingerUp(5);
    world().tick(1.0f / 60.0f);
  }
  int pressesOfJumpAt(qb::Vec2 at) {
    int presses = 0;
    world().find("HUD/Jump")->getComponent<qb::OnScreenButton>()->addListener([&] { ++presses; });
    input().fingerDown(6, at);
    world().tick(1.0f / 60.0f);
    input().fingerUp(6);
    world().tick(1.0f / 60.0f);
    return presses;
  }
  static void expectSameRect(const qb::ScreenRect& a, const qb::ScreenRect& b, const char* what) {
    EXPECT_EQ(a.x, b.x) << what;
    EXPECT_EQ(a.y, b.y) << what;
    EXPECT_EQ(a.w, b.w) << what;
    EXPECT_EQ(a.h, b.h) << what;
  }

  qb::ScreenRect standardJump_, standardStick_;
};

TEST_F(ControlsLayoutTest, AMovedAndEnlargedButtonIsHitWhereItIsDrawnKeptOverAReloadAndReset) {
  openEditor();
  const qb::Vec2 target(520.0f, 380.0f);
  drag(centre(editor().controlRect(kJump)), target);
  ASSERT_EQ(editor().picked(), kJump);
  for (int i = 0; i < 12; ++i) editor().SizeUp();  // capped at 150 %
  EXPECT_EQ(editor().layout().places[kJump].scale, 150);
  const qb::ScreenRect edited = editor().controlRect(kJump);
  closeEditor();

  const qb::ScreenRect moved = rect("HUD/Jump");
  expectSameRect(moved, edited, "the HUD draws it where the editor showed it");
  EXPECT_NEAR(centre(moved).x, target.x, 4.0f);
  EXPECT_NEAR(centre(moved).y, target.y, 4.0f);
  EXPECT_NEAR(moved.w, standardJump_.w * 1.5f, 1.0f);
  EXPECT_EQ(pressesOfJumpAt(centre(moved)), 1) << "a tap where it is drawn presses it";
  EXPECT_EQ(pressesOfJumpAt(centre(standardJump_)), 0) << "its old place is empty";

  world().loadSceneNow(1);
  play(0.2);
  expectSameRect(rect("HUD/Jump"), moved, "kept over a reload");

  openEditor();
  editor().Reset();
  closeEditor();
  expectSameRect(rect("HUD/Jump"), standardJump_, "the standard layout again");
  EXPECT_FALSE(host->prefs().hasKey(ControlsLayout::kKey)) << "the standard layout keeps no keys";
}

TEST_F(ControlsLayoutTest, LeftHandedPlaySwapsTheSides) {
  openEditor();
  editor().SetLeftHanded(true);
  closeEditor();
  const float middle = 640.0f;
  EXPECT_GT(centre(rect("HUD/MoveStick")).x, middle);
  EXPECT_LT(centre(rect("HUD/Jump")).x, middle);
  EXPECT_NEAR(centre(rect("HUD/MoveStick")).x, 1280.0f - centre(standardStick_).x, 2.0f) << "mirrored";
}

TEST_F(ControlsLayoutTest, ADamagedStoredValueFallsBackToTheStandardLayoutWithALogLine) {
  // A stored layout with the jump button moved, then each value damaged in turn.
  ControlsLayout moved = ControlsLayout::standardLayout();
  moved.places[kJump].dx += 60.0f;
  struct Case {
    const char* key;
    int value;  // -1: the key is missing
  };
  const Case cases[] = {
      {"controlsLayout", 12345},
      {"controlsLayout.Jump", ControlsLayout::packPlace(moved.places[kJump], 0)},  // packed for another key
      {"controlsLayout.Power", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ControlsLayout::save(host->prefs(), moved);
    if (c.value < 0) host->prefs().deleteKey(c.key);
    else host->prefs().setInt(c.key, c.value);
    qb::log::setCapture(true);
    qb::log::takeCaptured();
    world().loadSceneNow(1);
    play(0.1);
    const std::string logged = qb::log::takeCaptured();
    qb::log::setCapture(false);
    expectSameRect(rect("HUD/Jump"), standardJump_, "standard layout");
    EXPECT_NE(logged.find(std::string("'") + c.key + "'"), std::string::npos) << logged;
  }
}

}  // namespace
}  // namespace game::test
