// The settings screen and GameManager: what a first launch applies, the counter, what Back
// stores (and what a slider moved without Back does not), stored values reaching the game at
// once, a second GameManager, and the comfort settings.
#include <cstdio>
#include <cstdlib>

#include "engine/anim/SequencePlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Light2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiToggle.h"
#include "game/effects/GlobalLight.h"
#include "game/settings/setting.h"
#include "game/settings/setting_button.h"
#include "tests/game/atmosphere/AtmosphereFixture.h"

namespace game::test {
namespace {

// Each test starts from the reset settings of AtmosphereFixture and calls openScene itself, which
// leaves it room to write a save record or preference keys beforehand. The three pointers belong
// to the world: after another start() they are stale until openScene runs again.
class SettingsScreenTest : public AtmosphereFixture {
 protected:
  /// A playing scene's settings: GameManager, the sound table and the (hidden) screen.
  void openScene() {
    manager_ = spawn("templates/game_manager.json")->getComponent<GameManager>();
    table_ = spawn("templates/audio_manager.json")->getComponent<AudioManager>();
    screen_ = spawn("templates/settings_screen.json");
    // The spawned objects get their first frame here, before a test reads or moves a control.
    frames(1);
  }
  // This follows the static instance, while button() goes through the screen spawned by openScene.
  // Both are dereferenced unchecked, so they may be used only once a screen exists.
  setting& controls() { return *setting::instance.get(); }
  setting_button& button() { return *screen_->getComponent<setting_button>(); }
  qb::GameObject* panel() { return button().settingUI.get(); }

  GameManager* manager_ = nullptr;
  AudioManager* table_ = nullptr;
  qb::GameObject* screen_ = nullptr;
};

// Nothing is saved before the scene opens, so each value expected here is a default.
TEST_F(SettingsScreenTest, FirstLaunchRunsAt60WithVsyncNoCounterJumpButtonShownAndScaling08) {
  openScene();
  const qb::AppSettings& app = qb::AppSettings::get();
  EXPECT_EQ(app.targetFrameRate, 60);
  EXPECT_TRUE(app.vSync);
  EXPECT_FLOAT_EQ(app.resolutionScale, 0.8f);
  EXPECT_FALSE(manager_->showingFps());
  EXPECT_TRUE(controls().fps60Button->isOn());
  EXPECT_FALSE(controls().showFPSButton->isOn());
  EXPECT_TRUE(controls().JumpButton->isOn());
  EXPECT_FLOAT_EQ(controls().qual->value(), 0.8f);
  EXPECT_FLOAT_EQ(controls().am->value(), 0.0f);
  EXPECT_FLOAT_EQ(controls().shake->value(), 1.0f);
  EXPECT_FALSE(panel()->activeSelf()) << "the screen starts hidden";
}

TEST_F(SettingsScreenTest, CounterShowsTheLastRateAtOnceAndChangesOnlyOnceASecond) {
  openScene();
  // 70 frames of 1/50 s make 1.4 s, enough to pass a once-a-second sample while the counter is
  // still hidden.
  frames(70, 1.0f / 50.0f);  // the routine has sampled a 50 fps frame
  controls().showFPSButton->setIsOn(true);
  EXPECT_TRUE(manager_->showingFps()) << "shown at once, not at the next sample";
  EXPECT_EQ(manager_->measuredFps(), 50);
  EXPECT_EQ(manager_->counterRect().x, 100.0f);
  EXPECT_EQ(manager_->counterRect().y, 100.0f);
  EXPECT_TRUE(GameManager::isFPSdebug);
  // Frames get slower: the number holds until the next once-a-second sample, then follows.
  frames(5, 1.0f / 25.0f);
  // Only 0.2 s of slow frames have run, so this may still be the old 50. The loop therefore counts
  // changes from whatever is shown now.
  const int before = manager_->measuredFps();
  int changes = 0, last = before;
  for (int i = 0; i < 50; ++i) {  // two seconds at 25 fps
    frames(1, 1.0f / 25.0f);
    // The comma joins both steps under the one `if`: count the change, then remember the new
    // number.
    if (manager_->measuredFps() != last) ++changes, last = manager_->measuredFps();
  }
  EXPECT_EQ(last, 25);
  // Two seconds can hold two samples, but only one of them can move the number from 50 to 25; the
  // next finds 25 again. A rate worked out on every frame could pass through values in between and
  // fail here.
  EXPECT_LE(changes, 1) << "the rate is sampled once a second, it changed " << changes << " times";
}

// The test has three stages: move every control but whole-number scaling, check what took effect
// while the record kept its old values, then press Back and check the record, the keys and the
// delayed hide.
TEST_F(SettingsScreenTest, SliderWithoutBackMovesTheSoundNotTheSaveAndBackStoresEverySetting) {
  openScene();
  button().HitButtonToTransiton();
  frames(1);
  EXPECT_TRUE(panel()->activeSelf());
  controls().mus->setValue(0.2f);
  controls().am->setValue(0.6f);
  controls().eff->setValue(0.9f);
  controls().qual->setValue(0.6f);
  controls().shake->setValue(0.25f);
  controls().fps60Button->setIsOn(false);
  controls().showFPSButton->setIsOn(true);
  controls().JumpButton->setIsOn(false);
  controls().fewerFlashes->setIsOn(true);
  controls().fullscreen->setIsOn(true);
  // The playing sounds follow at once; the stored record does not.
  EXPECT_FLOAT_EQ(table_->GetSource(12)->volume(), 0.2f);
  // Each id answers to a different slider: 12 to `mus`, 3 to `am` and -1 to `eff`. The sliders
  // were given different values so that a mix-up between them would show.
  EXPECT_FLOAT_EQ(table_->GetSource(3)->volume(), 0.6f);
  EXPECT_FLOAT_EQ(table_->GetSource(-1)->volume(), 0.9f);
  EXPECT_EQ(qb::AppSettings::get().targetFrameRate, 30) << "the frame rate changes at once";
  EXPECT_FLOAT_EQ(qb::AppSettings::get().resolutionScale, 0.8f) << "the scaling waits for Back";
  EXPECT_FLOAT_EQ(qb::CameraShake::strength, 0.25f);
  // The record is loaded afresh, so it shows what is stored and not what the controls hold: music
  // is still 0.5 although its slider stands at 0.2.
  MyPlayerData stored = SaveData::LoadState();
  EXPECT_FLOAT_EQ(stored.MusVol, 0.5f);
  EXPECT_FLOAT_EQ(stored.AmVol, 0.0f);
  EXPECT_TRUE(stored.is60FPS);

  button().BackToTheGame();
  stored = SaveData::LoadState();
  EXPECT_FALSE(stored.is60FPS);
  EXPECT_TRUE(stored.isFPSdebug);
  EXPECT_FALSE(stored.isJumpButton);
  EXPECT_FLOAT_EQ(stored.MusVol, 0.2f);
  EXPECT_FLOAT_EQ(stored.AmVol, 0.6f);
  EXPECT_FLOAT_EQ(stored.EffVol, 0.9f);
  EXPECT_FLOAT_EQ(stored.QualSet, 0.6f);
  EXPECT_FLOAT_EQ(qb::AppSettings::get().resolutionScale, 0.6f);
  // The shake strength is kept as a whole percentage, so the slider's 0.25 is stored as 25. The
  // two switches are kept as 0 or 1.
  EXPECT_EQ(prefkeys::get(prefkeys::kShakeStrength), 25);
  EXPECT_EQ(prefkeys::get(prefkeys::kFewerFlashes), 1);
  EXPECT_EQ(prefkeys::get(prefkeys::kFullscreen), 1);
  EXPECT_FALSE(host_->prefs().hasKey(prefkeys::kWholeScaling)) << "unchanged keys are not written";
  // The checks at 0.9 s and 1.1 s after Back bracket the one-second delay from both sides.
  seconds(0.9);
  EXPECT_TRUE(panel()->activeSelf()) << "hidden only a second after Back";
  seconds(0.2);
  EXPECT_FALSE(panel()->activeSelf());
}

TEST_F(SettingsScreenTest, StoredSettingsReachTheGameWhenASceneOpens) {
  MyPlayerData d;
  d.is60FPS = false;
  d.isFPSdebug = true;
  d.MusVol = 0.3f;
  d.QualSet = 0.55f;
  // The record and the keys must be written before openScene, because the test is about what the
  // objects pick up as they start.
  SaveData::SaveState(d);
  prefkeys::set(prefkeys::kShakeStrength, 40);
  prefkeys::set(prefkeys::kWholeScaling, 0);
  openScene();
  EXPECT_FALSE(host_->render().integerScaling()) << "the stored scaling choice reaches the screen";
  EXPECT_FALSE(controls().wholeScaling->isOn());
  EXPECT_EQ(qb::AppSettings::get().targetFrameRate, 30);
  EXPECT_FLOAT_EQ(qb::AppSettings::get().resolutionScale, 0.55f);
  EXPECT_FALSE(GameManager::is60FPS);
  EXPECT_TRUE(manager_->showingFps());
  EXPECT_FALSE(controls().fps60Button->isOn());
  // No slider is moved in this test. The sound table can hold 0.3 only if filling the slider from
  // the record also passes the value on.
  EXPECT_FLOAT_EQ(table_->GetSource(9)->volume(), 0.3f) << "the slider set from the save reported its change";
  // The stored 40 is a percentage and comes back as 0.4, both on the slider and in the camera
  // shake.
  EXPECT_FLOAT_EQ(controls().shake->value(), 0.4f);
  EXPECT_FLOAT_EQ(qb::CameraShake::strength, 0.4f);
}

TEST_F(SettingsScreenTest, ADuplicateGameManagerReappliesTheStoredRateAndRemovesItself) {
  openScene();
  manager_->EnableShowFPS(true);
  // With no record saved the stored rate is the default 60. Forcing 30 first means that the 60
  // seen below must come from the second manager.
  qb::AppSettings::get().targetFrameRate = 30;  // as if something else had changed it
  qb::GameObject* second = spawn("templates/game_manager.json");
  // This is checked before any frame runs, so the rate has to be applied during the spawn itself.
  // The duplicate's removal is checked only after a frame.
  EXPECT_EQ(qb::AppSettings::get().targetFrameRate, 60) << "the duplicate applies the stored rate too";
  frames(1);
  EXPECT_EQ(GameManager::instance.get(), manager_);
  EXPECT_EQ(world().findObjectsOfType<GameManager>().size(), 1u);
  (void)second;
  EXPECT_TRUE(manager_->showingFps()) << "the first goes on drawing the counter";
}

TEST_F(SettingsScreenTest, AfterASceneLoadTheNewScreensTogglesReachTheSurvivingGameManager) {
  // This test loads real scenes in place of openScene, so the fixture's three pointers stay null
  // and everything is reached through the static instances.
  world().sceneList().load();
  world().loadSceneNow(1);
  frames(2);
  GameManager* first = GameManager::instance.get();
  ASSERT_NE(first, nullptr);
  world().loadSceneNow(6);
  frames(2);
  // The same pointer after the second load shows that the manager outlived its scene, and the
  // count of one shows that scene 6 added no lasting second one.
  EXPECT_EQ(GameManager::instance.get(), first);
  EXPECT_EQ(world().findObjectsOfType<GameManager>().size(), 1u);
  ASSERT_NE(setting::instance.get(), nullptr);
  // The toggle belongs to the screen registered now, so the change has to find its way to the
  // manager that came from the earlier scene.
  setting::instance->showFPSButton->setIsOn(true);
  EXPECT_TRUE(first->showingFps());
}

TEST_F(SettingsScreenTest, ReopeningRightAfterBackKeepsTheScreenOpen) {
  openScene();
  button().HitButtonToTransiton();
  frames(1);
  button().BackToTheGame();
  seconds(0.5);
  button().HitButtonToTransiton();
  // Back was pressed 0.5 s before the reopening, so its hide would fall due about halfway through
  // this second. Running to 1.5 s after Back takes the test well past that moment.
  seconds(1.0);
  EXPECT_TRUE(panel()->activeSelf()) << "the earlier close's delayed hide must not shut it";
  EXPECT_TRUE(button().isOpen());
}

TEST_F(SettingsScreenTest, FewerFlashesCapsOnlyFlashesAboveTheCap) {
  openScene();
  struct Case {
    bool fewer;
    float flash, shown;
  };
  // The cap is 1.8. With the setting on, 20 and 2.5 both come down to 1.8, while 1.5 passes
  // unchanged and 1.8 itself stays as it is; with it off, 20 goes through whole.
  for (const Case c : {Case{false, 20.0f, 20.0f}, Case{true, 20.0f, 1.8f}, Case{true, 2.5f, 1.8f},
                       Case{true, 1.5f, 1.5f}, Case{true, 1.8f, 1.8f}}) {
    manager_->EnableFewerFlashes(c.fewer);
    EXPECT_FLOAT_EQ(GameManager::limitFlash(c.flash), c.shown) << c.fewer << " " << c.flash;
  }
  // The scene's one flash point, the global light (the light bulb's burst goes through it).
  GlobalLight* light = spawn("templates/global_light.json")->getComponent<GlobalLight>();
  frames(1);
  manager_->EnableFewerFlashes(true);
  light->setLight(20);
  // The light has already begun to fade when it is read, so the check allows 0.05 where an exact
  // comparison would fail.
  EXPECT_NEAR(light->light->intensity, 1.8f, 0.05f) << "its decay takes the first step at once";
  seconds(1.0);
  EXPECT_FLOAT_EQ(light->light->intensity, 1.0f) << "back at rest sooner than from 20";
  manager_->EnableFewerFlashes(false);
  light->setLight(20);
  EXPECT_NEAR(light->light->intensity, 20.0f, 0.05f);
}

TEST_F(SettingsScreenTest, OpenScreenFitsInsidePhonesAt16By9And20By9) {
  struct Shape {
    const char* name;
    int w, h;
  };
  for (const Shape shape : {Shape{"16x9", 1280, 720}, Shape{"20x9", 1600, 720}}) {
    SCOPED_TRACE(shape.name);
    // SetUp has already built a world at the default size. Calling start again clears it and
    // builds a host with this screen, so openScene must follow to renew the pointers.
    start(shape.w, shape.h);
    openScene();
    button().HitButtonToTransiton();
    seconds(0.5);  // the opening slide is over
    const qb::ScreenRect panelRect = panel()->getComponent<qb::UiPanel>()->rect();
    const qb::ScreenRect safe = host_->render().safeArea();
    EXPECT_GE(panelRect.x, safe.x);
    EXPECT_GE(panelRect.y, safe.y);
    EXPECT_LE(panelRect.x + panelRect.w, safe.x + safe.w);
    EXPECT_LE(panelRect.y + panelRect.h, safe.y + safe.h);
    // A failed ASSERT returns from the lambda only, so a missing widget ends its own check and the
    // remaining widgets are still measured. The lambda must return void for ASSERT to compile.
    const auto inside = [&](const qb::UiWidget* w, const char* what) {
      ASSERT_NE(w, nullptr) << what;
      const qb::ScreenRect r = w->rect();
      EXPECT_GE(r.x, panelRect.x) << what;
      EXPECT_GE(r.y, panelRect.y) << what;
      EXPECT_LE(r.x + r.w, panelRect.x + panelRect.w) << what;
      EXPECT_LE(r.y + r.h, panelRect.y + panelRect.h) << what;
    };
    setting& c = controls();
    inside(c.fps60Button.get(), "60 FPS");
    inside(c.showFPSButton.get(), "Show FPS");
    inside(c.JumpButton.get(), "Jump button");
    inside(c.fewerFlashes.get(), "Fewer flashes");
    inside(c.wholeScaling.get(), "Sharp pixels");
    for (const auto* sl : {c.mus.get(), c.am.get(), c.eff.get(), c.qual.get(), c.shake.get()}) inside(sl, "slider");
    for (const auto& t : c.valueTexts) inside(t.get(), "read-out");
    qb::GameObject* back = world().find("SettingsScreen/Panel/Back");
    ASSERT_NE(back, nullptr);
    inside(back->getComponent<qb::UiButton>(), "Back");
    // The picture is written only when the environment variable names a folder; the layout checks
    // above do not depend on it.
    if (const char* dir = std::getenv("QB_TEST_TMP")) {
      const std::string path = std::string(dir) + "/settings-screen-" + shape.name + ".png";
      std::string error;
      EXPECT_TRUE(host_->render().saveScreenshot(path, &error)) << error;
      std::printf("screenshot %s\n", path.c_str());
    }
  }
}

}  // namespace
}  // namespace game::test
