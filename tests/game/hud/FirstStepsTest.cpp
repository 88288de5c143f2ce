// The first steps explained once: each line names the controls of the device in hand, shows at
// its moment, goes when the step is done and never comes back, across a reload; and the signs
// of the first visit and the guide climb switch with the device at once.
#include <fstream>

#include "engine/input/InputSystem.h"
#include "engine/render/Font.h"
#include "engine/render/WorldText.h"
#include "engine/ui/InputPrompt.h"
#include "engine/ui/UiText.h"
#include "game/hud/FirstSteps.h"
#include "game/hud/chest.h"
#include "game/items/ItemWorld.h"
#include "game/player/PlayerAttack.h"
#include "tests/game/hud/RunFixture.h"

namespace game::test {
namespace {

using Device = qb::InputSystem::Device;

class FirstStepsTest : public RunFixture {
 protected:
  void device(const char* d) {
    world().subsystem<qb::InputSystem>()->feed({qb::InputEvent::Kind::Device, d, {}});
    run(0.05);
  }
  std::string line(const char* which) {
    return world().find(std::string("HUD/") + which + "/Text")->getComponent<qb::UiText>()->text;
  }
  void layWeapon(int id) {
    auto w = std::make_shared<Item>();
    w->ItemID = id;
    ASSERT_NE(ItemWorld::SpawnItemWorld(player().transform().position() + qb::Vec3(0, -0.1f, 0), w), nullptr);
    run(0.3);
  }
};

TEST(FirstStepsLines, EachStepNamesTheControlsOfTheDeviceInHand) {
  const qb::Bindings b = qb::Bindings::defaults();
  const std::string pickup = qb::Font::iconText("pickup");  // the on-screen button, inline
  struct Case {
    FirstSteps::Step step;
    const char* keyboard;
    const char* pad;
    std::string touch;
  } cases[] = {
      {FirstSteps::kTakeWeapon, "E: take the weapon", "Y: take the weapon", pickup + ": take the weapon"},
      {FirstSteps::kPickSlot, "1 or 2: take it in hand  -  3: into slot 3", "choose a slot (LB RB RT)", "tap a slot"},
      {FirstSteps::kHoldWeapon, "press its number to hold it", "LB RB RT: hold it", "tap the slot to hold it"},
      {FirstSteps::kCrow, "E: the crow sells upgrades for dreams", "Y: the crow sells upgrades for dreams",
       pickup + ": the crow sells upgrades for dreams"},
      {FirstSteps::kChainedGate, "carry a weapon to open the gate", "carry a weapon to open the gate",
       "carry a weapon to open the gate"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstSteps::textFor(c.step, Device::KeyboardMouse, b), c.keyboard);
    EXPECT_EQ(FirstSteps::textFor(c.step, Device::Pad, b), c.pad);
    EXPECT_EQ(FirstSteps::textFor(c.step, Device::Touch, b), c.touch);
  }
  for (int s = 0; s < FirstSteps::kStepCount; ++s)
    for (Device d : {Device::KeyboardMouse, Device::Pad, Device::Touch}) {
      const std::string t = FirstSteps::textFor(static_cast<FirstSteps::Step>(s), d, b);
      EXPECT_FALSE(t.empty()) << s;
      EXPECT_EQ(t.find('{'), std::string::npos) << t;
      EXPECT_LE(t.size(), 52u) << "one short line: " << t;
    }
}

TEST_F(FirstStepsTest, TakingAWeaponIsExplainedStepByStepOnceAndNotAfterAReload) {
  device("keyboard");
  layWeapon(7);
  EXPECT_EQ(line("StepHint"), "E: take the weapon");
  vitals().EnableSellecting();
  run(0.1);
  EXPECT_EQ(line("SlotHint"), "1 or 2: take it in hand  -  3: into slot 3") << "by the blinking slots";
  EXPECT_EQ(line("StepHint"), "");
  device("pad");
  EXPECT_EQ(line("SlotHint"), "choose a slot (LB RB RT)") << "the device switches the line at once";
  device("keyboard");
  inv().slotGoball(0);
  run(0.3);
  EXPECT_EQ(line("SlotHint"), "press its number to hold it");
  inv().slotGoball(0);
  run(0.1);
  EXPECT_EQ(line("SlotHint"), "");
  const int doneMask = pref(FirstSteps::kPrefKey);
  for (FirstSteps::Step s : {FirstSteps::kTakeWeapon, FirstSteps::kPickSlot, FirstSteps::kHoldWeapon})
    EXPECT_TRUE((doneMask >> s) & 1) << s;

  // Done is done: the next weapon comes without a word.
  layWeapon(8);
  EXPECT_EQ(line("StepHint"), "");
  vitals().EnableSellecting();
  run(0.1);
  EXPECT_EQ(line("SlotHint"), "");

  // A new launch with the same preferences stays quiet; fresh preferences explain again.
  teardown();
  build("house");
  setPref(FirstSteps::kPrefKey, doneMask);
  device("keyboard");
  layWeapon(7);
  EXPECT_EQ(line("StepHint"), "");
  teardown();
  build("house");
  device("touch");
  layWeapon(7);
  EXPECT_EQ(line("StepHint"), qb::Font::iconText("pickup") + ": take the weapon");
}

// The dungeon's three passing lines: the first chest (until it is broken), the first dream (read
// for a few seconds) and the first stage gate (the same). Each shows at its moment, once, and a
// new launch with the same preferences shows none of them.
TEST_F(FirstStepsTest, ChestDreamAndStageGateLinesShowOnceAndNotAfterAReload) {
  auto dungeon = [&](int doneMask) {
    teardown();
    build("house", 5);
    if (doneMask >= 0) setPref(FirstSteps::kPrefKey, doneMask);
    device("keyboard");
  };
  auto chestAt = [&](float x) {
    return qb::Handle<chest>(
        add(R"({"template": "templates/chest.json", "position": [)" + std::to_string(x) + ", 0.05]}")
            ->getComponent<chest>());
  };
  auto gateAt = [&](float x) {
    add(R"({"template": "templates/gate_dung.json", "position": [)" + std::to_string(x) + ", 0.05]}");
  };
  const char* chestLine = "break the chest: it holds dreams or a weapon";
  const char* dreamLine = "dreams buy upgrades and one continue";
  const char* gateLine = "the gate leads one stage down";

  dungeon(-1);
  qb::Handle<chest> box = chestAt(1.2f);
  run(1.1);  // the lines look for chests and gates once a second
  EXPECT_EQ(line("StepHint"), chestLine);
  player().transform().setPosition(qb::Vec3(1.2f, 0.25f, 0.0f));  // the character walks into it
  run(0.2);
  ASSERT_TRUE(box && box->opened());
  EXPECT_NE(line("StepHint"), chestLine) << "an opened chest needs no word";
  player().transform().setPosition(qb::Vec3(-1.0f, 0.25f, 0.0f));
  // The chest's dreams, or one thrown at the character, fill the counter.
  ASSERT_TRUE(world().instantiate(std::string("templates/dream.json"), player().transform().position()));
  for (int i = 0; i < 60 && inv().numberOfDream->text == "0"; ++i) run(0.05);
  ASSERT_NE(inv().numberOfDream->text, "0");
  run(0.1);
  EXPECT_EQ(line("StepHint"), dreamLine);
  run(FirstSteps::kNoteSeconds + 0.2);
  EXPECT_EQ(line("StepHint"), "") << "read for a few seconds, then gone";
  gateAt(player().transform().position().x - 1.5f);
  run(1.1);
  EXPECT_EQ(line("StepHint"), gateLine);
  run(FirstSteps::kNoteSeconds + 0.2);
  EXPECT_EQ(line("StepHint"), "");
  const int doneMask = pref(FirstSteps::kPrefKey);
  for (FirstSteps::Step s : {FirstSteps::kChest, FirstSteps::kDream, FirstSteps::kStageGate})
    EXPECT_TRUE((doneMask >> s) & 1) << s;

  // A new launch with the same preferences: a chest, dreams and a gate, and not a word.
  dungeon(doneMask);
  chestAt(1.2f);
  gateAt(-1.5f);
  ASSERT_TRUE(world().instantiate(std::string("templates/dream.json"), player().transform().position()));
  for (int i = 0; i < 8; ++i) {
    run(0.25);
    EXPECT_EQ(line("StepHint"), "") << i;
  }
}

// The line by the slots says what the slot controls do. On a keyboard a held 1 or 2 takes the
// weapon and puts it in hand at once, so no "hold it" line follows; 3 only takes it, and so does
// a pad's shoulder button, and the line follows.
TEST_F(FirstStepsTest, SlotControlsDoWhatTheLineBySlotsSays) {
  struct Case {
    const char* device;
    const char* key;     // a held game key, or
    const char* action;  // a pressed action
    int slot;
    bool inHand;
    const char* during;
    const char* after;
  } cases[] = {
      {"keyboard", "1", nullptr, 0, true, "1 or 2: take it in hand  -  3: into slot 3", ""},
      {"keyboard", "2", nullptr, 1, true, "1 or 2: take it in hand  -  3: into slot 3", ""},
      {"keyboard", nullptr, "slot3", 2, false, "1 or 2: take it in hand  -  3: into slot 3",
       "press its number to hold it"},
      {"pad", nullptr, "slot1", 0, false, "choose a slot (LB RB RT)", "LB RB RT: hold it"},
      {"pad", nullptr, "slot3", 2, false, "choose a slot (LB RB RT)", "LB RB RT: hold it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + (c.key ? c.key : c.action));
    teardown();
    build("house");
    qb::InputSystem& in = *world().subsystem<qb::InputSystem>();
    device(c.device);
    layWeapon(7);
    in.feed({qb::InputEvent::Kind::Action, "pickup", {}});
    run(0.1);
    ASSERT_TRUE(inv().isPicking);
    EXPECT_EQ(line("SlotHint"), c.during);
    if (c.key) {  // an ordinary press, a fifth of a second
      in.pressKey(c.key);
      run(0.2);
      in.releaseKey(c.key);
    } else {
      in.feed({qb::InputEvent::Kind::Action, c.action, {}});
    }
    run(0.3);
    EXPECT_EQ(inv().item[static_cast<size_t>(c.slot)]->ItemID, 7);
    const auto* attack = inv().playerAttack.get();
    EXPECT_EQ(attack->ItemToUse && attack->ItemToUse->ItemID == 7, c.inHand);
    EXPECT_EQ(line("SlotHint"), c.after);
    if (c.action) {  // the same control again holds it
      in.feed({qb::InputEvent::Kind::Action, c.action, {}});
      run(0.1);
      EXPECT_TRUE(attack->ItemToUse && attack->ItemToUse->ItemID == 7);
      EXPECT_EQ(line("SlotHint"), "");
    }
  }
}

// Every line, on every device, fits the backdrop it shows on.
TEST_F(FirstStepsTest, EveryLineFitsItsBackdrop) {
  const qb::Font& font = qb::Font::game();
  const qb::Bindings b = qb::Bindings::defaults();
  for (int s = 0; s < FirstSteps::kStepCount; ++s) {
    const auto step = static_cast<FirstSteps::Step>(s);
    const bool bySlots = step == FirstSteps::kPickSlot || step == FirstSteps::kHoldWeapon;
    const qb::ScreenRect room =
        world().find(bySlots ? "HUD/SlotHint/Text" : "HUD/StepHint/Text")->getComponent<qb::UiText>()->rect();
    for (Device d : {Device::KeyboardMouse, Device::Pad, Device::Touch}) {
      const std::string t = FirstSteps::textFor(step, d, b);
      EXPECT_LE(font.measure(t).x, room.w) << t;
    }
  }
}

// Every sign and hint of the first visit and the guide climb, by device.
TEST_F(FirstStepsTest, SignsOfTheFirstVisitAndTheClimbNameTheDeviceInHand) {
  // On touch the on-screen controls' own pictures stand in the text.
  const std::string stick = qb::Font::iconText("stick"), jump = qb::Font::iconText("jump"),
                    power = qb::Font::iconText("power");
  struct Case {
    const char* scene;
    const char* object;
    const char* keyboard;
    const char* pad;
    std::string touch;
  } cases[] = {
      {"scene2", "Tap", "E: the way up", "Y: the way up", "tap the sign: the way up"},
      {"scene3", "GuideHint", "A/D run  -  W jumps  -  Space rolls", "the stick runs  -  A jumps  -  B rolls",
       stick + " runs  -  " + jump + " jumps  -  " + power + " rolls"},
      {"scene3", "SignPit", "roll (Space) or jump (W) over", "roll (B) or jump (A) over",
       "roll (" + power + ") or jump (" + jump + ") over"},
      {"scene3", "SignLedges", "jump (W) up through the wood", "jump (A) up through the wood",
       "jump (" + jump + ") up through the wood"},
      {"scene3", "SignBoost", "too high? Space in the air", "too high? B in the air",
       "too high? " + power + " in the air"},
  };
  auto findIn = [](const qb::Json& objs, const std::string& name, auto& self) -> const qb::Json* {
    for (const auto& o : objs) {
      if (o.value("name", "") == name) return &o;
      if (o.contains("children"))
        if (const qb::Json* r = self(o["children"], name, self)) return r;
    }
    return nullptr;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    std::ifstream f(std::string(QB_SOURCE_ASSETS) + "/scenes/" + c.scene + ".json");
    const qb::Json scene = qb::Json::parse(f);
    const qb::Json* node = findIn(scene["objects"], c.object, findIn);
    ASSERT_NE(node, nullptr);
    qb::Json copy = *node;
    copy.erase("active");
    qb::GameObject* go = add(copy.dump());
    ASSERT_NE(go->getComponent<qb::InputPrompt>(), nullptr);
    auto* text = go->getComponent<qb::WorldText>();
    for (auto [d, want] :
         {std::pair<const char*, std::string>{"keyboard", c.keyboard}, {"pad", c.pad}, {"touch", c.touch}}) {
      device(d);
      EXPECT_EQ(text->text, want) << d;
    }
    world().destroy(go);
  }
}

}  // namespace
}  // namespace game::test
