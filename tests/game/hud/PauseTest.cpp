// The pause: in the training room, with the room's skeletons up and about, every way into the
// pause (the HUD's button, Escape, a pad's Start, the screen turned to portrait, the window
// hidden, the pad unplugged) holds the world whole: game time and the state checksum stand
// still while the pause screen shows, an auto-pause stays on after its cause is gone, and Resume
// goes on exactly as a run that never paused. The settings screen opened in play holds it too.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>

#include "engine/app/AutoPause.h"
#include "engine/input/InputScript.h"
#include "engine/ui/UiButton.h"
#include "game/enemies/SkeletonSpawner.h"
#include "game/hud/PauseScreen.h"
#include "game/settings/setting_button.h"
#include "tests/game/TrainingRoomPlay.h"

namespace game::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class PauseTest : public ::testing::Test, protected TrainingRoomPlay {
 protected:
  void SetUp() override { openRoom(1280, 720, 11, MyPlayerData{}, "pause"); }
  void TearDown() override { closeRoom(); }

  PauseScreen& pause() { return *PauseScreen::instance.get(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world().tick(kFrame);
  }
  void click(const std::string& path) {
    qb::GameObject* go = world().find(path);
    ASSERT_NE(go, nullptr) << path;
    ASSERT_TRUE(go->getComponent<qb::UiButton>()->click()) << path;
  }
  void sdl(const SDL_Event& e) { input().queueSdlEvent(e); }
  void window(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    sdl(e);
  }
  void key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    sdl(e);
  }
  void padButton(int pad, SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(b);
    sdl(e);
  }
  void unplug(int pad) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    sdl(e);
  }
  // Runs frames and checks the world stood still over them.
  void expectHeld(int n, const std::string& why) {
    const double t = world().time().frameTime;
    const long long steps = world().time().stepCount;
    const std::uint64_t sum = world().stateChecksum();
    frames(n);
    EXPECT_EQ(world().time().frameTime, t) << why;
    EXPECT_EQ(world().time().stepCount, steps) << why;
    EXPECT_EQ(world().stateChecksum(), sum) << why;
  }

  bool portrait_ = false;
};

// Skeletons need a while to rise and walk up: the world is busy by then.
constexpr int kWarmUp = 240;

TEST_F(PauseTest, EveryWayIntoThePauseHoldsTheWorldUntilResume) {
  struct Case {
    const char* name;
    std::function<void()> begin;  // pauses
    std::function<void()> end;    // takes the cause away (nothing for a button)
  };
  const Case cases[] = {
      {"pause button", [this] { tap("HUD/Pause"); }, nullptr},
      {"Escape",
       [this] {
         key(SDL_SCANCODE_ESCAPE, true);
         frames(1);
         key(SDL_SCANCODE_ESCAPE, false);
       },
       nullptr},
      {"P key",
       [this] {
         key(SDL_SCANCODE_P, true);
         frames(1);
         key(SDL_SCANCODE_P, false);
       },
       nullptr},
      {"pad Start",
       [this] {
         input().attachPad(7);
         padButton(7, SDL_CONTROLLER_BUTTON_START, true);
         frames(1);
         padButton(7, SDL_CONTROLLER_BUTTON_START, false);
       },
       nullptr},
      {"portrait", [this] { portrait_ = true; }, [this] { portrait_ = false; }},
      {"window hidden", [this] { window(SDL_WINDOWEVENT_HIDDEN); }, [this] { window(SDL_WINDOWEVENT_SHOWN); }},
      {"focus lost", [this] { window(SDL_WINDOWEVENT_FOCUS_LOST); }, [this] { window(SDL_WINDOWEVENT_FOCUS_GAINED); }},
      {"pad unplugged",
       [this] {
         input().attachPad(8);
         padButton(8, SDL_CONTROLLER_BUTTON_X, true);  // the pad is in use
         frames(1);
         padButton(8, SDL_CONTROLLER_BUTTON_X, false);
         frames(1);
         unplug(8);
       },
       nullptr},
  };
  host->autoPause().setScreenSource([this] { return portrait_ ? qb::Vec2(390, 844) : qb::Vec2(1280, 720); });
  // The room's skeletons wait for an armed character; here they rise at once, so the pause has
  // monsters to hold.
  for (SkeletonSpawner* s : world().findObjectsOfType<SkeletonSpawner>()) s->waitForWeapon = false;
  frames(kWarmUp);
  ASSERT_GT(world().findAllWithTag("Enemy").size(), 0u) << "skeletons about: the world has something to hold";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(world().paused());
    c.begin();
    frames(2);  // the cause is read, the pause screen opens
    EXPECT_TRUE(pause().isOpen());
    EXPECT_TRUE(pause().screen->activeInHierarchy());
    expectHeld(90, "paused");
    if (c.end) {
      c.end();
      frames(2);
      EXPECT_TRUE(pause().isOpen()) << "back from an interruption, the game waits for Resume";
      expectHeld(30, "back, still paused");
    }
    tap("PauseScreen/Screen/Panel/Resume");  // a finger: the pad's own pause lifts with it
    EXPECT_FALSE(pause().isOpen());
    EXPECT_FALSE(world().paused());
    const double t = world().time().frameTime;
    frames(30);
    EXPECT_NEAR(world().time().frameTime, t + 0.5, 1e-6) << "the world runs again";
  }
}

TEST_F(PauseTest, ThePauseKeyResumesAndPausedKeysDoNotReachTheCharacter) {
  frames(30);
  key(SDL_SCANCODE_ESCAPE, true);
  frames(1);
  key(SDL_SCANCODE_ESCAPE, false);
  frames(1);
  ASSERT_TRUE(pause().isOpen());
  // A jump pressed and let go behind the pause screen is the menu's, not the character's.
  const float y = player_->transform().position().y;
  input().pressKey("W");
  frames(2);
  input().releaseKey("W");
  frames(2);
  key(SDL_SCANCODE_ESCAPE, true);
  frames(1);
  key(SDL_SCANCODE_ESCAPE, false);
  EXPECT_FALSE(pause().isOpen());
  frames(20);
  // Escape is also the menus' "back": one press resumes once, it does not resume and pause again.
  EXPECT_FALSE(pause().isOpen());
  EXPECT_NEAR(player_->transform().position().y, y, 1e-4) << "no jump after the pause";
}

TEST_F(PauseTest, SettingsOpenedInPlayHoldTheWorldAndReturnWhereTheyCameFrom) {
  frames(kWarmUp);
  // From the HUD's gear: held while open, running again after Back.
  click("HUD/Settings");
  frames(1);
  expectHeld(60, "settings over the game");
  auto* settings = world().findObjectOfType<setting_button>();
  ASSERT_NE(settings, nullptr);
  settings->BackToTheGame();
  frames(2);
  EXPECT_FALSE(pause().isOpen());
  const double t = world().time().frameTime;
  frames(6);
  EXPECT_GT(world().time().frameTime, t);
  frames(60);
  EXPECT_FALSE(settings->isOpen()) << "the settings screen hid itself on the real-time clock";

  // From the pause screen: Back returns to the pause, still held.
  click("HUD/Pause");
  frames(1);
  click("PauseScreen/Screen/Panel/Settings");
  frames(1);
  EXPECT_TRUE(settings->inUse());
  EXPECT_FALSE(pause().panel->activeSelf()) << "the settings show alone";
  expectHeld(60, "settings over the pause");
  settings->BackToTheGame();
  frames(2);
  EXPECT_TRUE(pause().isOpen());
  EXPECT_TRUE(pause().panel->activeSelf());
  expectHeld(90, "back on the pause screen");
  EXPECT_FALSE(settings->isOpen()) << "its closing transition and hide ran while the world was held";
}

// A paused span is absent from the simulation: a run paused for two seconds (and its settings
// opened meanwhile) ends in the state of the same run without the pause.
std::uint64_t fight(int withPause) {
  // withPause: 0 none, 1 a pause, 2 a pause with the settings opened over it.
  qb::setPersistentDataPath(qb::test::makeTempDir("pause-replay-save"));
  SaveData::SaveState(MyPlayerData{});
  qb::EngineOptions o;
  o.dataDir = qb::test::makeTempDir("pause-replay-data");
  qb::EngineHost host(o);
  EXPECT_TRUE(host.ok()) << host.error();
  host.world().seed(5);
  host.world().sceneList().load();
  host.world().loadSceneNow(1);
  auto run = [&](int n) {
    for (int i = 0; i < n; ++i) host.world().tick(kFrame);
  };
  host.input().pressKey("D");
  run(200);
  host.input().releaseKey("D");
  run(100);
  if (!withPause) run(1);  // the frame in which the pause key is pressed still runs whole
  if (withPause) {
    host.input().feed({qb::InputEvent::Kind::Action, "pause", {}});
    run(60);
    if (withPause > 1) {
      host.world().find("PauseScreen/Screen/Panel/Settings")->getComponent<qb::UiButton>()->click();
      run(30);
      host.world().findObjectOfType<setting_button>()->BackToTheGame();
      run(30);
    }
    host.input().feed({qb::InputEvent::Kind::Button, "PauseScreen/Screen/Panel/Resume", {}});
    run(1);
    EXPECT_FALSE(host.world().paused());
  }

  host.input().pressKey("A");
  run(150);
  host.input().releaseKey("A");
  run(200);
  const std::uint64_t sum = host.world().stateChecksum();
  host.world().clear();
  SaveData::waitForSaves();
  qb::setPersistentDataPath("");
  return sum;
}

TEST(PauseReplay, APausedSpanIsAbsentFromTheRun) {
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  qb::EngineHost::registerEngineComponents();
  registerGameComponents(qb::ComponentRegistry::global());
  const std::uint64_t straight = fight(0);
  EXPECT_EQ(fight(1), straight);
  EXPECT_EQ(fight(2), straight);
}

}  // namespace
}  // namespace game::test
