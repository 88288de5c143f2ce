// The HUD never covers itself: at 16:9, 20:9, 4:3 and a small window every widget of the playing
// HUD (with a message in view and a first-step line showing) is apart from every other and inside
// the safe area. On phone screens every menu button is a thumb's size: 44 pixels tall or more
// with 8 or more between targets, toggles 32 or more.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiToggle.h"
#include "engine/ui/UiWidget.h"
#include "game/GameRegistration.h"
#include "game/hud/MessBox.h"
#include "game/hud/UI_Inventory.h"
#include "game/hud/UpdateUI.h"
#include "game/runs/RecordsScreen.h"
#include "game/settings/SaveData.h"
#include "game/settings/setting_button.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

// Boots a whole engine host at a given window size, loads a scene and checks the on-screen
// rectangles of its live widgets. Both suites use one fixture: open() builds the host and the
// scene, rectOf() reads a widget by its path, and TearDown() takes everything down again, so a
// test that visits several scenes calls open() and TearDown() in turn. One suite checks the
// playing HUD for overlap and the safe area, the other checks menu targets for height and spacing.
// Frames are run after a screen changes and before it is measured.
struct Shape {
  const char* name;
  int width, height;
};

// A gap on one axis is enough, and touching edges count as apart: a box at x 0 with width 10 and a
// box at x 10 pass through 10 <= 10.
bool apart(const qb::ScreenRect& a, const qb::ScreenRect& b) {
  return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
}

class Screens : public ::testing::TestWithParam<Shape> {
 protected:
  void open(int scene) {
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    registerGameComponents(qb::ComponentRegistry::global());
    // Set before the host and the scene exist, so that saves made while the scene loads already go
    // to the temporary folder.
    qb::setPersistentDataPath(qb::test::makeTempDir("layout-save"));
    qb::EngineOptions o;
    o.dataDir = qb::test::makeTempDir("layout-data");
    o.width = GetParam().width;
    o.height = GetParam().height;
    host = std::make_unique<qb::EngineHost>(o);
    ASSERT_TRUE(host->ok()) << host->error();
    world().sceneList().load();
    world().loadSceneNow(scene);
    qb::test::runFrames(world(), 3);
  }
  // Also called by hand between scenes. The host goes first, so a save started by the closing
  // scene is still waited for, and the data path is cleared only after that wait.
  void TearDown() override {
    host.reset();
    SaveData::waitForSaves();
    qb::setPersistentDataPath("");
  }
  qb::World& world() { return host->world(); }
  // A wrong path records a failure and gives an empty rectangle instead of stopping, so the
  // remaining widgets are still checked.
  qb::ScreenRect rectOf(const std::string& path) {
    qb::GameObject* go = world().find(path);
    EXPECT_NE(go, nullptr) << path;
    auto* w = go ? go->getComponent<qb::UiWidget>() : nullptr;
    EXPECT_NE(w, nullptr) << path;
    return w ? w->rect() : qb::ScreenRect{};
  }
  std::unique_ptr<qb::EngineHost> host;
};

using HudShapes = Screens;

TEST_P(HudShapes, EveryWidgetIsApartFromEveryOtherAndInsideTheSafeArea) {
  open(4);
  // Everything the playing HUD can show at once: a message in view, a first-step line, both
  // attack controls' places and the pick-up button's (it takes the power button's place).
  MessBox::Instance->ShowTextBox("thank :) the video ad will start before the reward ", 3.0f);
  UI_Inventory& inv = *UI_Inventory::instance.get();
  for (qb::GameObject* go : {inv.Shoot.get(), inv.MeleAttack.get()}) {
    ASSERT_NE(go, nullptr);
    go->setActive(true);
  }
  // Long enough for the message box to finish sliding in and far short of its 3 seconds, so it is
  // measured at rest and in view.
  qb::test::runSeconds(world(), 0.6);
  const std::vector<std::string> paths = {"HUD/Health",  "HUD/Dreams",   "HUD/Slots",    "HUD/Settings",  "HUD/Pause",
                                          "HUD/MessBox", "HUD/StepHint", "HUD/SlotHint", "HUD/MoveStick", "HUD/Jump",
                                          "HUD/Power",   "HUD/AimStick", "HUD/Melee"};
  // Pairs that never show together: the two first-step lines, the two attack controls.
  const std::multimap<std::string, std::string> turns = {{"HUD/StepHint", "HUD/SlotHint"},
                                                         {"HUD/AimStick", "HUD/Melee"}};
  std::map<std::string, qb::ScreenRect> r;
  for (const auto& p : paths) r[p] = rectOf(p);
  const qb::ScreenRect safe = host->ui().safeArea();
  for (const auto& [p, a] : r) {
    // The + 4 drops the "HUD/" that starts each path in the list.
    std::printf("%s %-14s %5.0f %5.0f %5.0f %5.0f\n", GetParam().name, p.c_str() + 4, a.x, a.y, a.w, a.h);
    EXPECT_GE(a.x, safe.x) << p;
    EXPECT_GE(a.y, safe.y) << p;
    EXPECT_LE(a.x + a.w, safe.x + safe.w) << p;
    EXPECT_LE(a.y + a.h, safe.y + safe.h) << p;
    // A collapsed widget could satisfy the four bounds above, so its area is checked as well.
    EXPECT_GT(a.w * a.h, 0.0f) << p;
  }
  // Each pair is visited once: 13 paths give 78 pairs, and the two exclusive ones leave 76 to
  // compare.
  for (size_t i = 0; i < paths.size(); ++i)
    for (size_t j = i + 1; j < paths.size(); ++j) {
      bool exclusive = false;
      // The lookup uses the earlier path of the pair as its key, so an entry in turns must name
      // first the widget that comes first in paths.
      for (auto [it, end] = turns.equal_range(paths[i]); it != end; ++it) exclusive |= it->second == paths[j];
      if (exclusive) continue;
      const qb::ScreenRect &a = r[paths[i]], &b = r[paths[j]];
      EXPECT_TRUE(apart(a, b)) << paths[i] << " (" << a.x << "," << a.y << " " << a.w << "x" << a.h << ") and "
                               << paths[j] << " (" << b.x << "," << b.y << " " << b.w << "x" << b.h << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, HudShapes,
                         ::testing::Values(Shape{"w16x9", 1280, 720}, Shape{"w20x9", 2400, 1080},
                                           Shape{"w4x3", 1024, 768}, Shape{"small", 640, 360}),
                         [](const auto& info) { return std::string(info.param.name); });

using PhoneMenus = Screens;

// The menus of a phone, each as it opens: its buttons and toggles and the room between them.
TEST_P(PhoneMenus, EveryMenuButtonIsThumbSized) {
  const std::string shots = qb::test::makeTempDir("phone-menus");
  auto check = [&](const std::string& menu) {
    SCOPED_TRACE(menu);
    const std::string shot = shots + "/" + menu + "-" + GetParam().name + ".png";
    std::string error;
    EXPECT_TRUE(host->render().saveScreenshot(shot, &error)) << error;
    std::printf("screenshot %s\n", shot.c_str());
    std::vector<qb::UiWidget*> targets;
    for (qb::UiWidget* w : host->ui().focusables()) {
      // Decided first because it also picks the height limit; focusable widgets that are neither
      // toggles nor buttons are skipped.
      const bool toggle = dynamic_cast<qb::UiToggle*>(w) != nullptr;
      if (!toggle && !dynamic_cast<qb::UiButton*>(w)) continue;
      EXPECT_GE(w->rect().h, toggle ? 32.0f : 44.0f) << w->path();
      targets.push_back(w);
    }
    // Without this a menu that failed to open would pass, as the loops would have nothing to
    // compare.
    EXPECT_GE(targets.size(), 1u);
    // Growing both rectangles by 4 turns the test for overlap into one for an 8-pixel gap: targets
    // 8 apart just touch and pass, targets 7 apart overlap by 1 and fail.
    for (size_t i = 0; i < targets.size(); ++i)
      for (size_t j = i + 1; j < targets.size(); ++j)
        EXPECT_TRUE(apart(qb::growRect(targets[i]->rect(), 4.0f), qb::growRect(targets[j]->rect(), 4.0f)))
            << targets[i]->path() << " and " << targets[j]->path() << " are less than 8 pixels apart";
  };
  open(0);
  check("title");
  world().find("RecordsScreen")->getComponent<RecordsScreen>()->Open();
  qb::test::runFrames(world(), 2);
  check("records");
  world().find("RecordsScreen")->getComponent<RecordsScreen>()->Close();
  world().find("SettingsScreen")->getComponent<setting_button>()->HitButtonToTransiton();
  qb::test::runSeconds(world(), 0.6);
  check("settings");
  // The old host must be gone before open() runs, because make_unique would build the new one
  // while the old one was still alive.
  TearDown();
  open(4);
  UpdateUI::instance->TurnOnUI();
  qb::test::runFrames(world(), 2);
  check("upgrade panel");
  UpdateUI::instance->TurnOffUI();
  UI_Inventory::instance->GameOver();
  qb::test::runFrames(world(), 2);
  check("game over");
  TearDown();
  open(2);
  // This scene is not put through check(); only SKIP's height and its distance from three HUD
  // neighbours matter here.
  const qb::ScreenRect skip = rectOf("SkipUi/Skip");
  EXPECT_GE(skip.h, 44.0f);
  for (const char* p : {"HUD/Settings", "HUD/Pause", "HUD/Slots"})
    EXPECT_TRUE(apart(qb::growRect(skip, 4.0f), qb::growRect(rectOf(p), 4.0f))) << "SKIP and " << p;
}

// These screens are 360 to 412 pixels high, so a 44-pixel button takes more than a tenth of the
// height. The names become part of the test names, which allow no punctuation such as a colon.
INSTANTIATE_TEST_SUITE_P(Phones, PhoneMenus,
                         ::testing::Values(Shape{"w844x390", 844, 390}, Shape{"w915x412", 915, 412},
                                           Shape{"w667x375", 667, 375}, Shape{"w740x360", 740, 360}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game
