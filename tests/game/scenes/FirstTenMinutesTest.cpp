// A new player's first ten minutes, once with each kind of device: from a fresh save through the
// title (its flash question, then into the training room and back out through its pause menu),
// the first visit's sign, the guide climb, the hub's starter weapon and gate, into stage 1 to its
// first chest, dream and stage gate. The
// run is driven as that device sends it (touches on the on-screen controls, keyboard keys, a
// pad's stick and buttons, all through the bindings), and at each step the test checks that the
// prompt or first-step line names that device's control and that the player got on. Each step is
// photographed, and the input is written as an input script beside the pictures.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Font.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/WorldText.h"
#include "engine/ui/InputPrompt.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiWidget.h"
#include "game/GameRegistration.h"
#include "game/dungeon/gateDung.h"
#include "game/hud/FirstSteps.h"
#include "game/hud/UI_Inventory.h"
#include "game/hud/chest.h"
#include "game/items/ItemWorld.h"
#include "game/player/Player.h"
#include "game/player/PlayerAttack.h"
#include "game/settings/SaveData.h"
#include "tests/support/PlayThrough.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kStickFinger = 1;
constexpr int kPadId = 7;

enum class Kind { Touch, Keyboard, Pad };

// What each step should read on this device.
struct Device {
  const char* name;
  Kind kind;
  const char* sign;       // the first visit's sign
  std::string climbHint;  // the hint at the foot of the climb
  std::string takeLine;   // at the hub's starter weapon
  const char* slotLine;   // by the blinking slots
  const char* holdLine;   // after taking it ("" when the control also puts it in hand)
};

Device deviceFor(Kind k) {
  const std::string stick = qb::Font::iconText("stick"), jump = qb::Font::iconText("jump"),
                    power = qb::Font::iconText("power"), pickup = qb::Font::iconText("pickup");
  switch (k) {
    case Kind::Touch:
      return {"touch",
              k,
              "tap the sign: the way up",
              stick + " runs  -  " + jump + " jumps  -  " + power + " rolls",
              pickup + ": take the weapon",
              "tap a slot",
              "tap the slot to hold it"};
    case Kind::Keyboard:
      return {"keyboard",
              k,
              "E: the way up",
              "A/D run  -  W jumps  -  Space rolls",
              "E: take the weapon",
              "1 or 2: take it in hand  -  3: into slot 3",
              ""};
    case Kind::Pad:
      return {"pad",
              k,
              "Y: the way up",
              "the stick runs  -  A jumps  -  B rolls",
              "Y: take the weapon",
              "choose a slot (LB RB RT)",
              "LB RB RT: hold it"};
  }
  return {};
}

class FirstTenMinutes : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    dev_ = deviceFor(GetParam());
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    registerGameComponents(qb::ComponentRegistry::global());
    qb::setPersistentDataPath(qb::test::makeTempDir(std::string("first-ten-save-") + dev_.name));
    qb::EngineOptions o;
    o.dataDir = qb::test::makeTempDir(std::string("first-ten-data-") + dev_.name);
    o.width = 1280;
    o.height = 720;
    host = std::make_unique<qb::EngineHost>(o);
    ASSERT_TRUE(host->ok()) << host->error();
    world().seed(11);
    world().sceneList().load();
    shots_ = qb::test::makeTempDir(std::string("first-ten-") + dev_.name);
    pt_ = std::make_unique<qb::test::PlayThrough>(*host, shots_);
    if (dev_.kind == Kind::Pad) input().attachPad(kPadId);
    script_ = shots_ + "/" + dev_.name + ".input";
    ASSERT_TRUE(input().startRecording(script_, 11));
  }
  void TearDown() override {
    if (input().recording()) input().stopRecording();
    pt_.reset();
    host.reset();
    SaveData::waitForSaves();
    qb::setPersistentDataPath("");
  }
  qb::World& world() { return host->world(); }
  qb::InputSystem& input() { return host->input(); }
  qb::GameObject* player() { return Player::Instance ? &Player::Instance->gameObject() : nullptr; }
  qb::Vec3 pos() { return player()->transform().position(); }
  int scene() { return world().currentScene(); }
  void play(double s) { pt_->play(s); }
  bool playUntil(const std::function<bool()>& done, double s) { return pt_->playUntil(done, s); }
  void shot(const std::string& name) { pt_->shot(name + "-" + dev_.name); }

  // ---- the device's own events ----
  void key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    input().queueSdlEvent(e);
  }
  void padButton(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = kPadId;
    e.cbutton.button = static_cast<Uint8>(b);
    input().queueSdlEvent(e);
  }
  void padStick(float x) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = kPadId;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = static_cast<Sint16>(std::lround(x * 32767.0f));
    input().queueSdlEvent(e);
  }
  // A key or button pressed for `frames` frames.
  void pressKey(SDL_Scancode sc, int frames = 3) {
    key(sc, true);
    pt_->play(frames * kFrame + 1e-4);
    key(sc, false);
    world().tick(kFrame);
  }
  void pressPad(SDL_GameControllerButton b, int frames = 3) {
    padButton(b, true);
    pt_->play(frames * kFrame + 1e-4);
    padButton(b, false);
    world().tick(kFrame);
  }

  // ---- what the player does, as the device does it ----
  /// Runs: -1 full left, 1 full right, 0 let go.
  void run(float dir) {
    switch (dev_.kind) {
      case Kind::Touch: {
        if (dir == 0.0f) {
          input().fingerUp(kStickFinger);
          return;
        }
        const qb::ScreenRect r = pt_->rectOf("HUD/MoveStick");
        const qb::Vec2 c{r.x + r.w / 2.0f, r.y + r.h / 2.0f};
        input().fingerDown(kStickFinger, c);
        world().tick(kFrame);
        input().fingerMove(kStickFinger, {c.x + dir * r.w * 0.35f, c.y});
        return;
      }
      case Kind::Keyboard:
        key(SDL_SCANCODE_D, dir > 0.0f);
        key(SDL_SCANCODE_A, dir < 0.0f);
        return;
      case Kind::Pad: padStick(dir); return;
    }
  }
  void jump() {
    if (dev_.kind == Kind::Touch) pt_->tap("HUD/Jump");
    else if (dev_.kind == Kind::Keyboard) pressKey(SDL_SCANCODE_W, 1);
    else pressPad(SDL_CONTROLLER_BUTTON_A, 1);
  }
  void power() {
    if (dev_.kind == Kind::Touch) pt_->tap("HUD/Power");
    else if (dev_.kind == Kind::Keyboard) pressKey(SDL_SCANCODE_SPACE, 1);
    else pressPad(SDL_CONTROLLER_BUTTON_B, 1);
  }
  void pickup() {
    if (dev_.kind == Kind::Touch) pt_->tap("HUD/Pickup");
    else if (dev_.kind == Kind::Keyboard) pressKey(SDL_SCANCODE_E);
    else pressPad(SDL_CONTROLLER_BUTTON_Y);
  }
  /// The first slot: tapped, its key held a moment (12 frames), or the pad's left shoulder.
  void slot1() {
    if (dev_.kind == Kind::Touch) pt_->tap("HUD/Slots/Slot1/Tap");
    else if (dev_.kind == Kind::Keyboard) pressKey(SDL_SCANCODE_1, 12);
    else pressPad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  }
  void pause() {
    if (dev_.kind == Kind::Touch) pt_->tap("HUD/Pause");
    else if (dev_.kind == Kind::Keyboard) pressKey(SDL_SCANCODE_ESCAPE);
    else pressPad(SDL_CONTROLLER_BUTTON_START);
  }
  /// Presses a menu button: tapped, or the focus moved to it with the arrows or the D-pad and pressed.
  void menu(const std::string& path) {
    if (dev_.kind == Kind::Touch) {
      pt_->tap(path);
      return;
    }
    qb::GameObject* target = world().find(path);
    ASSERT_NE(target, nullptr) << path;
    // The focus moves toward the button: up or down to its row, then along it.
    const qb::ScreenRect t = target->getComponent<qb::UiWidget>()->rect();
    for (int i = 0; i < 12; ++i) {
      const qb::UiWidget* f = host->ui().focused();
      if (f && &f->gameObject() == target) break;
      const qb::ScreenRect r = f ? f->rect() : qb::ScreenRect{};
      const float dy = (t.y + t.h / 2) - (r.y + r.h / 2), dx = (t.x + t.w / 2) - (r.x + r.w / 2);
      const bool vertical = !f || std::fabs(dy) > std::min(t.h, r.h) / 2;
      if (dev_.kind == Kind::Keyboard)
        pressKey(vertical ? (dy < 0 ? SDL_SCANCODE_UP : SDL_SCANCODE_DOWN)
                          : (dx < 0 ? SDL_SCANCODE_LEFT : SDL_SCANCODE_RIGHT));
      else
        pressPad(vertical ? (dy < 0 ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_DPAD_DOWN)
                          : (dx < 0 ? SDL_CONTROLLER_BUTTON_DPAD_LEFT : SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    }
    ASSERT_TRUE(host->ui().focused() && &host->ui().focused()->gameObject() == target) << "the focus reaches " << path;
    EXPECT_TRUE(host->ui().focusVisible()) << "the ring shows for keys and pads";
    if (dev_.kind == Kind::Keyboard) pressKey(SDL_SCANCODE_RETURN);
    else pressPad(SDL_CONTROLLER_BUTTON_A);
  }

  bool runTo(float x, double limit = 20.0) {
    const float dir = x > pos().x ? 1.0f : -1.0f;
    run(dir);
    const bool ok = playUntil([&] { return player() && (dir > 0 ? pos().x >= x : pos().x <= x); }, limit);
    run(0.0f);
    play(0.2);
    return ok;
  }
  bool standing() {
    auto* b = player()->getComponent<qb::Rigidbody>();
    return b && b->velocity().y == 0.0f;
  }
  void hop(double boostAfter = -1.0) {
    jump();
    if (boostAfter >= 0.0) {
      play(boostAfter);
      power();
    }
    play(0.15);
    playUntil([&] { return standing(); }, 3.0);
    play(0.05);
  }
  std::string worldText(const std::string& objectName) {
    for (qb::InputPrompt* p : world().findObjectsOfType<qb::InputPrompt>())
      if (p->gameObject().name() == objectName)
        if (auto* t = p->gameObject().getComponent<qb::WorldText>()) return t->text;
    return "<no " + objectName + ">";
  }
  std::string hint(const char* which) {
    qb::GameObject* go = world().find(std::string("HUD/") + which + "/Text");
    return go ? go->getComponent<qb::UiText>()->text : "<no HUD>";
  }
  bool inHand(int id) {
    const auto* attack = UI_Inventory::instance->playerAttack.get();
    return attack && attack->ItemToUse && attack->ItemToUse->ItemID == id;
  }

  Device dev_;
  std::unique_ptr<qb::EngineHost> host;
  std::string shots_, script_;
  std::unique_ptr<qb::test::PlayThrough> pt_;
};

TEST_P(FirstTenMinutes, FromTheTitleThroughTheTrainingRoomTheClimbAndTheHubIntoStageOne) {
  // ---- the title: into the training room
  world().loadSceneNow(0);
  play(1.0);
  // The first launch asks about bright flashes first.
  ASSERT_TRUE(world().find("MenuUi/FlashPrompt/Keep"));
  shot("00-title-flash-question");
  menu("MenuUi/FlashPrompt/Keep");
  play(0.3);
  EXPECT_FALSE(world().find("MenuUi/FlashPrompt/Keep")) << "answered once";
  menu("MenuUi/Buttons/Training");
  ASSERT_TRUE(playUntil([&] { return scene() == 1; }, 3.0)) << "the title's TRAINING ROOM";
  play(1.0);
  EXPECT_EQ(input().touchControlsVisible(), dev_.kind == Kind::Touch) << "on-screen controls for touch only";
  ASSERT_TRUE(runTo(pos().x + 1.2f));
  hop();
  shot("01-training-room");
  // ---- out through the pause menu, back to the title
  pause();
  play(0.3);
  ASSERT_TRUE(world().find("PauseScreen/Screen/Panel/Menu")) << "the pause screen opens";
  shot("02-training-pause");
  menu("PauseScreen/Screen/Panel/Menu");
  ASSERT_TRUE(playUntil([&] { return scene() == 0; }, 3.0)) << "Menu leads back to the title";
  play(1.0);
  shot("03-title");
  menu("MenuUi/Buttons/Play");
  ASSERT_TRUE(playUntil([&] { return scene() == 2; }, 3.0)) << "no save yet: the first visit";

  // ---- the first visit: to the sign, which names this device's control
  play(3.5);
  ASSERT_TRUE(runTo(3.2));
  play(0.4);
  EXPECT_EQ(worldText("Tap"), dev_.sign);
  shot("04-sign");
  if (dev_.kind == Kind::Touch) pt_->tapWorld(qb::Vec3(4.0f, 0.3f, 0.0f));
  else pickup();
  ASSERT_TRUE(playUntil([&] { return scene() == 3; }, 2.0)) << "the sign leads to the guide climb";

  // ---- the guide climb
  play(0.5);
  ASSERT_TRUE(runTo(-2.3));
  EXPECT_EQ(worldText("GuideHint"), dev_.climbHint);
  shot("05-climb-hint");
  run(1.0f);
  ASSERT_TRUE(playUntil([&] { return pos().x >= -1.85f; }, 2.0));
  jump();  // over the pit on the run
  ASSERT_TRUE(playUntil([&] { return pos().x > 1.2f; }, 5.0)) << "stuck at " << pos().x << ", " << pos().y;
  jump();  // up onto the step
  play(1.0);
  run(0.0f);
  play(0.4);
  ASSERT_GT(pos().y, -0.3f) << "on the step";
  for (int i = 0; i < 30 && scene() == 3; ++i) {
    const bool belowGap = std::fabs(pos().y - (8.4f + 0.225f)) < 0.05f;
    hop(belowGap ? 0.28 : -1.0);
    if (i == 6) shot("06-climbing");
  }
  ASSERT_TRUE(playUntil([&] { return scene() == 4; }, 2.0)) << "out of the climb into the hub; stuck at y " << pos().y;

  // ---- the hub: the starter weapon, explained step by step for this device
  play(0.6);
  ItemWorld* starter = world().findObjectOfType<ItemWorld>();
  ASSERT_NE(starter, nullptr);
  const int starterId = starter->item->ItemID;
  ASSERT_TRUE(runTo(1.45f));
  play(0.2);
  EXPECT_EQ(hint("StepHint"), dev_.takeLine);
  shot("07-hub-take-line");
  pickup();
  play(0.2);
  EXPECT_TRUE(UI_Inventory::instance->isPicking) << "the slots blink";
  EXPECT_EQ(hint("SlotHint"), dev_.slotLine);
  shot("08-hub-slot-line");
  slot1();
  play(0.3);
  ASSERT_EQ(UI_Inventory::instance->item[0]->ItemID, starterId) << "taken into the first slot";
  EXPECT_EQ(hint("SlotHint"), dev_.holdLine);
  shot("09-hub-hold-line");
  if (!inHand(starterId)) {
    slot1();
    play(0.2);
  }
  EXPECT_TRUE(inHand(starterId)) << "the weapon in hand";
  EXPECT_EQ(hint("SlotHint"), "");
  EXPECT_FALSE(world().find("GatePeaLand/Chain")) << "a carried weapon unlocks the gate";

  // ---- through the gate into stage 1
  ASSERT_TRUE(runTo(6.8f));
  play(0.3);
  shot("10-hub-gate");
  run(1.0f);
  ASSERT_TRUE(playUntil([&] { return scene() == 5; }, 3.0)) << "the gate leads into stage 1";
  run(0.0f);
  EXPECT_EQ(world().prefs()->getInt("stage"), 1);
  play(3.6);
  EXPECT_EQ(UI_Inventory::instance->item[0]->ItemID, starterId) << "the weapon came along";
  EXPECT_EQ(input().touchControlsVisible(), dev_.kind == Kind::Touch);
  shot("11-stage1");

  // ---- stage 1's passing lines: the first chest, its dreams, the stage gate. The dungeon is
  // random: the character is set down beside each place rather than walked through the maze.
  std::vector<qb::Handle<chest>> chests;
  for (chest* c : world().findObjectsOfType<chest>()) chests.emplace_back(c);
  ASSERT_FALSE(chests.empty());
  bool chestSeen = false, dreamSeen = false;
  for (auto& box : chests) {
    if (!box || dreamSeen) continue;
    const qb::Vec3 at = box->transform().position();
    if (!chestSeen) {
      // A step beside it on its floor, on whichever side is open.
      for (const float side : {-0.7f, 0.7f}) {
        player()->transform().setPosition(qb::Vec3(at.x + side, at.y + 0.23f, 0.0f));
        play(1.2);  // the lines look for chests once a second
        if (box && !box->opened() && hint("StepHint") == "break the chest: it holds dreams or a weapon") {
          chestSeen = true;
          shot("12-stage1-chest-line");
          break;
        }
      }
    }
    player()->transform().setPosition(qb::Vec3(at.x, at.y + 0.23f, 0.0f));
    playUntil([&] { return !box || box->opened(); }, 2.0);
    ASSERT_TRUE(box && box->opened());
    if (box->loot() != chest::kDreams) continue;
    play(0.8);
    runTo(at.x - 1.2f, 3.0);
    runTo(at.x + 1.4f, 3.0);
    if (hint("StepHint") == "dreams buy upgrades and one continue") {
      dreamSeen = true;
      shot("13-stage1-dream-line");
    }
  }
  EXPECT_TRUE(chestSeen) << "the first chest's line";
  EXPECT_TRUE(dreamSeen || SaveData::LoadState().tempNumberOfDream() == 0) << "the first dream's line";
  play(FirstSteps::kNoteSeconds + 0.5);  // the dream's note is read
  ASSERT_EQ(world().prefs()->getInt("stage"), 1) << "still in stage 1";
  // Near a stage gate, a step short of its doorway.
  bool gateSeen = false;
  for (gateDung* gate : world().findObjectsOfType<gateDung>()) {
    const qb::Vec3 g = gate->transform().position();
    for (const float side : {-1.0f, 1.0f}) {
      player()->transform().setPosition(qb::Vec3(g.x + side, g.y + 0.5f, 0.0f));
      play(1.2);
      if (world().prefs()->getInt("stage") != 1) break;
      if (hint("StepHint") == "the gate leads one stage down") {
        gateSeen = true;
        shot("14-stage1-gate-line");
        break;
      }
    }
    if (gateSeen || world().prefs()->getInt("stage") != 1) break;
  }
  EXPECT_TRUE(gateSeen) << "the first stage gate's line";
  ASSERT_TRUE(input().stopRecording());
  std::printf("input script %s\n", script_.c_str());
}

INSTANTIATE_TEST_SUITE_P(Devices, FirstTenMinutes, ::testing::Values(Kind::Touch, Kind::Keyboard, Kind::Pad),
                         [](const auto& info) { return std::string(deviceFor(info.param).name); });

}  // namespace
}  // namespace game::test
