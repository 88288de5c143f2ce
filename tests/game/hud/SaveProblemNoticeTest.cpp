// The on-screen line when progress cannot be saved: shown once, for its time, then gone.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Font.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiWidget.h"
#include "game/GameRegistration.h"
#include "game/hud/SaveProblemNotice.h"
#include "game/settings/MyPlayerData.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

TEST(SaveProblemNoticeTest, AFailedSaveShowsTheLineOnceForItsTime) {
  registerGameComponents(qb::ComponentRegistry::global());
  const std::string dir = qb::test::makeTempDir("notice");
  qb::World world;
  auto& notice = world.createObject("notice").addComponent<SaveProblemNotice>();
  // Short enough that the 1.1 s run below outlasts it.
  notice.showSeconds = 1.0f;
  qb::setPersistentDataPath(dir);
  SaveData::SaveState(MyPlayerData());
  // The outcome of a save is only settled after this wait, and the notice picks it up in the
  // frames that follow, so each save here is followed by both.
  SaveData::waitForSaves();
  qb::test::runFrames(world, 5);
  EXPECT_FALSE(notice.showing()) << "a good save shows nothing";

  // These folders are never created, so the write fails and the notice can name the cause.
  qb::setPersistentDataPath(dir + "/missing/folder");
  SaveData::SaveState(MyPlayerData());
  SaveData::waitForSaves();
  qb::test::runFrames(world, 2);
  EXPECT_TRUE(notice.showing());
  EXPECT_EQ(notice.reason(), "the data folder is missing.");
  qb::test::runSeconds(world, 1.1);
  EXPECT_FALSE(notice.showing()) << "the line goes after its time";
  SaveData::SaveState(MyPlayerData());  // still failing: no second line
  SaveData::waitForSaves();
  qb::test::runFrames(world, 3);
  EXPECT_FALSE(notice.showing());
  // A good save comes last, so the failing state kept by SaveData does not carry over into later
  // tests.
  qb::setPersistentDataPath(dir);
  SaveData::SaveState(MyPlayerData());
  SaveData::waitForSaves();
}

// What the player reads when saving fails: what happened, below the weapon slots, whole on the
// screen at every shape.
struct Shape {
  // Ends up in both the test's name and the screenshot's file name, so it must be unique and made
  // of letters, digits or underscores.
  const char* name;
  int width, height;
};

class SaveNoticeOnScreen : public ::testing::TestWithParam<Shape> {};

TEST_P(SaveNoticeOnScreen, SaysWhatHappenedBelowTheWeaponSlots) {
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  qb::EngineHost::registerEngineComponents();
  registerGameComponents(qb::ComponentRegistry::global());
  const std::string dir = qb::test::makeTempDir("notice-shape");
  std::filesystem::create_directories(dir + "/quillbarrow.quillbarrow");  // a folder where the save belongs
  qb::EngineOptions o;
  o.dataDir = qb::test::makeTempDir("notice-shape-data");
  o.width = GetParam().width;
  o.height = GetParam().height;
  auto host = std::make_unique<qb::EngineHost>(o);
  ASSERT_TRUE(host->ok()) << host->error();
  qb::World& world = host->world();
  world.sceneList().load();
  world.loadSceneNow(4);
  auto& notice = world.createObject("notice").addComponent<SaveProblemNotice>();
  qb::setPersistentDataPath(dir);
  SaveData::SaveState(MyPlayerData());
  SaveData::waitForSaves();
  qb::test::runFrames(world, 3);
  ASSERT_TRUE(notice.showing());
  EXPECT_EQ(notice.reason(), "a folder stands where the save file belongs.");

  std::vector<qb::ScreenRect> slots;
  for (const char* path : {"HUD/Slots/Slot1", "HUD/Slots/Slot2", "HUD/Slots/Slot3", "HUD/Settings"})
    if (qb::GameObject* go = world.find(path))
      if (auto* w = go->getComponent<qb::UiWidget>()) slots.push_back(w->rect());
  // Paths that are not found are skipped above, so the count makes sure that the overlap check
  // really covers three slots and the settings button.
  ASSERT_EQ(slots.size(), 4u) << "the HUD's weapon slots and the settings button under them";
  int lines = 0;
  const qb::Vec2 screen = host->render().screenSize();
  for (const qb::GuiLabel& l : host->ui().labelsDrawn()) {
    // Keeps two kinds of label: the reason itself and text that begins with "Your progress". rfind
    // with position 0 can match only at the start.
    if (l.text != notice.reason() && l.text.rfind("Your progress", 0) != 0) continue;
    ++lines;
    // The drawn text is measured because the label's rectangle may be wider or narrower than its
    // words.
    const qb::Vec2 size = qb::Font::game().measure(l.text) * static_cast<float>(l.style.pixelScale);
    // The text is taken as centred across the rectangle and starting at its top. With x 100, width
    // 400 and a text 300 wide, it starts at 100 + 200 - 150 = 150.
    const qb::ScreenRect text{l.rect.x + l.rect.w / 2 - size.x / 2, l.rect.y, size.x, size.y};
    EXPECT_GE(text.x, 0.0f) << l.text;
    EXPECT_LE(text.x + text.w, screen.x) << l.text << ": the whole line is on the screen";
    for (const qb::ScreenRect& s : slots) {
      // Two rectangles are apart when one ends before the other begins on either axis. Touching
      // counts as apart: a slot from y 120 with height 80 ends at 200, and text starting at 200
      // passes.
      const bool apart = text.x + text.w <= s.x || s.x + s.w <= text.x || text.y + text.h <= s.y || s.y + s.h <= text.y;
      EXPECT_TRUE(apart) << l.text << " overlaps a slot or the settings button at " << s.x << "," << s.y;
    }
  }
  // One reason and one "Your progress" line. Without this count the loop would pass even if
  // nothing had been drawn.
  EXPECT_EQ(lines, 2);
  const std::string shot = qb::test::makeTempDir("notice-shots") + "/notice-" + GetParam().name + ".png";
  EXPECT_TRUE(host->render().saveScreenshot(shot));
  std::printf("screenshot %s\n", shot.c_str());
  // The host takes its world with it, so world, notice and the widgets found above must not be
  // used from here on.
  host.reset();
  qb::setPersistentDataPath(qb::test::makeTempDir("notice-shape-ok"));  // ends the run of failures
  SaveData::SaveState(MyPlayerData());
  SaveData::waitForSaves();
  qb::setPersistentDataPath("");
}

// Three aspect ratios, and "small", which is 16:9 again at half the width and height of w16x9 and
// so tries size instead of shape. The last argument names each test after its shape.
INSTANTIATE_TEST_SUITE_P(Shapes, SaveNoticeOnScreen,
                         ::testing::Values(Shape{"w16x9", 1280, 720}, Shape{"w20x9", 2400, 1080},
                                           Shape{"w4x3", 1024, 768}, Shape{"small", 640, 360}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game
