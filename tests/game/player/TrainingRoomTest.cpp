// Scene 1, the training room, played headless: a driver presses keys and pushes the joystick
// the way a player would, reacting to where the character is, and every move of the room is
// checked and photographed on the way.
#include "tests/game/player/PlayerFixture.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include <SDL.h>

#include "engine/core/Assets.h"
#include "engine/physics/PlatformEffector.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/OnScreenButton.h"
#include "game/GameRegistration.h"

namespace game::test {
namespace {

// Landmarks of rooms/training.tmj, world units (the floor top is y 0, tiles are 0.4).
constexpr float kStep1Left = 4.4f, kStep2Top = 0.8f;
constexpr float kPitLeft = 10.4f, kPitRight = 11.6f;
constexpr float kLedgeTop = 1.2f, kWoodStepLeft = 12.0f;
constexpr float kWoodLeft = 13.2f, kWoodRight = 15.2f;
constexpr float kStoneLeft = 16.4f, kStoneRight = 18.4f;
constexpr float kFarStepLeft = 18.4f;

class TrainingRoom : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    registerGameComponents(qb::ComponentRegistry::global());  // scene 1 holds every kind of game object
    world().sceneList().load();
    world().loadSceneNow(1);
    // The moves are tried alone: the room's skeleton spawners stay idle here.
    for (const char* spawner : {"SkeletonSpawnerWest", "SkeletonSpawnerEast"})
      if (qb::GameObject* s = world().find(spawner)) s->setActive(false);
    player_ = world().find("Player");
    ASSERT_NE(player_, nullptr);
    shots_ = qb::test::makeTempDir("training-room");
  }
  void shot(const std::string& name) {
    const std::string p = shots_ + "/" + name + ".png";
    std::string error;
    EXPECT_TRUE(host->render().saveScreenshot(p, &error)) << error;
    std::printf("screenshot %s\n", p.c_str());
  }
  /// Runs 60 Hz frames until `done` holds (checking `watch` every frame); false after `seconds`.
  bool play(const std::function<bool()>& done, double seconds, const std::function<void()>& watch = {}) {
    const int frames = static_cast<int>(seconds * 60.0);
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      world().tick(1.0f / 60.0f);
      if (watch) watch();
    }
    return done();
  }
  bool onGround() { return player().Ground && mover().m_Grounded; }
  float x() { return feet().x; }
  float y() { return feet().y; }
  void tapKey(const std::string& k) {
    input().pressKey(k);
    world().tick(1.0f / 60.0f);
    input().releaseKey(k);
  }
  std::string shots_;
};

// The game refuses to start without these: every one must be what the build makes.
TEST(RequiredAssets, EveryAssetTheGameRequiresIsBuilt) {
  const std::vector<std::string> required = requiredAssets();
  EXPECT_GT(required.size(), 17u) << "the atlases, the sound index and its sounds";
  for (const std::string& a : required) EXPECT_FALSE(qb::assets::resolve(a).empty()) << a;
}

TEST_F(TrainingRoom, RunJumpDodgeBoostAndDropThroughBothLedges) {
  ASSERT_TRUE(play([&] { return onGround(); }, 1.0)) << "the character stands on the floor";
  qb::test::runSeconds(world(), 0.5);
  EXPECT_EQ(player().currentState(), 1);
  shot("1-standing");

  // Run right and hop up the two steps.
  input().pressKey("D");
  bool ran = false;
  ASSERT_TRUE(play([&] { return x() > kStep1Left - 0.5f; }, 3.0, [&] { ran |= player().currentState() == 2; }));
  EXPECT_TRUE(ran);
  shot("2-running");
  for (int stepUp = 0; stepUp < 2; ++stepUp) {
    ASSERT_TRUE(play([&] { return onGround(); }, 1.0));
    tapKey("W");
    ASSERT_TRUE(play([&] { return onGround() && y() > 0.3f + 0.4f * static_cast<float>(stepUp); }, 2.0))
        << "up step " << stepUp + 1 << " (feet at " << x() << ", " << y() << ")";
  }
  EXPECT_NEAR(y(), kStep2Top, 0.02f);
  shot("3-on-the-steps");

  // Down to the floor, then a dodge roll while running.
  ASSERT_TRUE(play([&] { return onGround() && y() < 0.05f; }, 2.0));
  ASSERT_TRUE(play([&] { return player().currentState() == 2; }, 1.0));
  tapKey("space");
  ASSERT_TRUE(player().isDodging());
  float hop = 0.0f;
  ASSERT_TRUE(
      play([&] { return player().currentState() == 0 && y() > 0.15f; }, 0.5, [&] { hop = std::max(hop, y()); }));
  shot("4-dodge-roll");
  ASSERT_TRUE(play([&] { return !player().isDodging(); }, 2.0, [&] { hop = std::max(hop, y()); }));
  EXPECT_GT(hop, 0.25f) << "the dodge hops";
  ASSERT_LT(x(), kPitLeft - 0.3f) << "the dodge ended before the pit";

  // The dodge lock holds the power for a moment after the roll; then jump the pit with an air
  // boost near the top of the jump.
  input().releaseKey("D");
  ASSERT_TRUE(play([&] { return !player().lockPower2; }, 2.0));
  input().pressKey("D");
  ASSERT_TRUE(play([&] { return onGround() && x() > kPitLeft - 0.6f; }, 2.0));
  tapKey("W");
  ASSERT_TRUE(play([&] { return player().currentState() == 3 || player().currentState() == 4; }, 0.5));
  ASSERT_TRUE(play([&] { return body().velocity().y < 1.5f; }, 1.0));
  tapKey("space");
  bool boosted = false, fellIn = false;
  ASSERT_TRUE(play([&] { return boosted && y() > 0.5f; }, 0.5,
                   [&] {
                     const int s = player().currentState();
                     boosted |= s == 6 || s == 7;
                   }))
      << "state " << player().currentState();
  shot("5-air-boost");
  ASSERT_TRUE(
      play([&] { return onGround(); }, 2.0, [&] { fellIn |= x() > kPitLeft && x() < kPitRight && y() < -0.1f; }));
  EXPECT_FALSE(fellIn);
  EXPECT_GT(x(), kPitRight);

  // Up the step by the wooden ledge (letting go of the run above it) and onto the ledge.
  ASSERT_TRUE(play([&] { return onGround() && x() > kWoodStepLeft - 0.3f; }, 2.0));
  tapKey("W");
  ASSERT_TRUE(play([&] { return body().velocity().y < 0.0f && y() > 0.45f; }, 1.0));
  input().releaseKey("D");
  ASSERT_TRUE(play([&] { return onGround(); }, 2.0));
  ASSERT_NEAR(y(), 0.4f, 0.02f) << "on the step at " << x();
  input().pressKey("D");
  tapKey("W");
  ASSERT_TRUE(play([&] { return onGround() && y() > kLedgeTop - 0.05f; }, 2.0)) << "onto the wooden ledge at " << x();
  input().releaseKey("D");
  ASSERT_TRUE(play([&] { return std::abs(body().velocity().x) < 0.01f; }, 1.0));
  ASSERT_GT(x(), kWoodLeft);
  ASSERT_LT(x(), kWoodRight);
  shot("6-on-the-wooden-ledge");

  // The joystick down drops through the PlatUpDown ledge; it turns solid again after.
  qb::Collider& wood = *world().find("Room/WoodLedges platform 1")->getComponent<qb::Collider>();
  input().setStick("move", {0.0f, -1.0f});
  ASSERT_TRUE(play([&] { return wood.isTrigger() && y() < kLedgeTop - 0.3f; }, 1.0));
  shot("7-dropping-through-wood");
  ASSERT_TRUE(play([&] { return onGround() && y() < 0.05f; }, 2.0));
  input().setStick("move", {0.0f, 0.0f});
  ASSERT_TRUE(play([&] { return !wood.isTrigger(); }, 1.0)) << "solid again once left";

  // Along the floor to the far step, then up onto the stone ledge from its right end.
  input().pressKey("D");
  ASSERT_TRUE(play([&] { return x() > kFarStepLeft - 1.0f; }, 3.0));
  tapKey("W");
  ASSERT_TRUE(play([&] { return onGround() && y() > 0.3f; }, 2.0)) << "onto the far step";
  input().releaseKey("D");
  input().pressKey("A");
  ASSERT_TRUE(play([&] { return onGround() && x() < kFarStepLeft + 0.5f; }, 1.0));
  tapKey("W");
  ASSERT_TRUE(play([&] { return onGround() && y() > kLedgeTop - 0.05f; }, 2.0)) << "onto the stone ledge at " << x();
  input().releaseKey("A");
  ASSERT_TRUE(play([&] { return std::abs(body().velocity().x) < 0.01f; }, 1.0));
  ASSERT_GT(x(), kStoneLeft);
  ASSERT_LT(x(), kStoneRight);
  EXPECT_EQ(object().transform().localEulerAngles().y, 180.0f) << "facing left";
  shot("8-on-the-stone-ledge");

  // The joystick down turns the stone ledge's effector for a moment and the character falls.
  qb::PlatformEffector* stone = nullptr;
  for (auto* e : world().findObjectsOfType<qb::PlatformEffector>())
    if (e->gameObject().name() == "DropLedge") stone = e;
  ASSERT_NE(stone, nullptr);
  input().setStick("move", {0.0f, -1.0f});
  ASSERT_TRUE(play([&] { return y() < kLedgeTop - 0.3f; }, 1.0));
  EXPECT_EQ(stone->rotationalOffset, 180.0f);
  shot("9-dropping-through-stone");
  input().setStick("move", {0.0f, 0.0f});
  ASSERT_TRUE(play([&] { return onGround() && y() < 0.05f; }, 2.0));
  qb::test::runSeconds(world(), 0.4);
  EXPECT_EQ(stone->rotationalOffset, 0.0f);
  shot("10-back-on-the-floor");
}

class Controls : public TrainingRoom {
 protected:
  void SetUp() override {
    TrainingRoom::SetUp();
    ASSERT_TRUE(play([&] { return onGround(); }, 1.0));
  }
  qb::Vec2 centreOf(const std::string& path) {
    const qb::ScreenRect r = world().find(path)->getComponent<qb::UiWidget>()->rect();
    return {r.x + r.w / 2.0f, r.y + r.h / 2.0f};
  }
  bool jumps() {
    return play([&] { return body().velocity().y > 1.0f; }, 0.3);
  }
  /// Waits for the jump to leave the ground, then for the landing.
  void land() {
    ASSERT_TRUE(play([&] { return !onGround(); }, 0.5));
    ASSERT_TRUE(play([&] { return onGround(); }, 2.0));
  }
  bool runsRight() {
    return play([&] { return player().horizontalMove() > 0.0f && body().velocity().x > 1.0f; }, 0.5);
  }
  bool stops() {
    return play([&] { return player().horizontalMove() == 0.0f && std::abs(body().velocity().x) < 0.01f; }, 1.0);
  }
  static SDL_Event padAxis(int pad, SDL_GameControllerAxis a, Sint16 v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = v;
    return e;
  }
  static SDL_Event padButton(int pad, SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
  }
};

TEST_F(Controls, TouchRunsJumpsAndDodgesWithTwoThumbs) {
  ASSERT_TRUE(Player::UseSepControll) << "the save's default shows the jump button";
  shot("touch-hud");
  auto& stick = *world().find("HUD/MoveStick")->getComponent<qb::OnScreenJoystick>();
  const qb::Vec2 base = centreOf("HUD/MoveStick");
  input().fingerDown(1, base);
  input().fingerMove(1, base + qb::Vec2(stick.rect().w, 0.0f));  // thumb pushed right, past the rim
  EXPECT_TRUE(runsRight());
  input().fingerDown(2, centreOf("HUD/Jump"));  // the other thumb
  EXPECT_TRUE(jumps());
  input().fingerUp(2);
  land();
  input().fingerDown(3, centreOf("HUD/Power"));
  EXPECT_TRUE(play([&] { return player().isDodging(); }, 0.3));
  input().fingerUp(3);
  input().fingerUp(1);
  ASSERT_TRUE(play([&] { return !player().isDodging(); }, 2.0));
  EXPECT_TRUE(stops());
}

TEST_F(Controls, TheMouseWorksTheOnScreenButtons) {
  const qb::Vec2 jump = centreOf("HUD/Jump");
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = static_cast<Sint32>(jump.x);
  e.button.y = static_cast<Sint32>(jump.y);
  input().queueSdlEvent(e);
  EXPECT_TRUE(jumps());
  e.type = SDL_MOUSEBUTTONUP;
  input().queueSdlEvent(e);
  land();
}

TEST_F(Controls, APadRunsJumpsAndDodges) {
  input().attachPad(7);
  input().queueSdlEvent(padAxis(7, SDL_CONTROLLER_AXIS_LEFTX, 32767));
  EXPECT_TRUE(runsRight());
  input().queueSdlEvent(padButton(7, SDL_CONTROLLER_BUTTON_A, true));  // the game key W
  EXPECT_TRUE(jumps());
  input().queueSdlEvent(padButton(7, SDL_CONTROLLER_BUTTON_A, false));
  land();
  input().queueSdlEvent(padButton(7, SDL_CONTROLLER_BUTTON_B, true));  // the game key space
  EXPECT_TRUE(play([&] { return player().isDodging(); }, 0.3));
  input().queueSdlEvent(padButton(7, SDL_CONTROLLER_BUTTON_B, false));
  input().queueSdlEvent(padAxis(7, SDL_CONTROLLER_AXIS_LEFTX, 0));
  ASSERT_TRUE(play([&] { return !player().isDodging(); }, 2.0));
  EXPECT_TRUE(stops());
}

}  // namespace
}  // namespace game::test
