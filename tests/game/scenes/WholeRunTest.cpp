// A whole run, seeded, played through the on-screen controls: the menu's play button, the first
// visit's signpost, the guide climb with the stick, the jump and the power buttons, the hub's
// starter weapon taken with the pick-up button and a slot tap, the hub gate, a chest and its
// loot in stage 1, the stage gate into stage 2, a death, a continue paid with dreams, a second
// death, home with the run's dreams banked, and an upgrade bought at the hub's crow. Every moment
// is photographed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiWidget.h"
#include "game/GameRegistration.h"
#include "game/dungeon/gateDung.h"
#include "game/hud/UI_Inventory.h"
#include "game/hud/UpdateUI.h"
#include "game/hud/chest.h"
#include "game/hud/dream.h"
#include "game/items/ItemWorld.h"
#include "game/player/Player.h"
#include "game/player/PlayerInterac.h"
#include "game/settings/SaveData.h"
#include "tests/game/HeadlessGame.h"
#include "tests/support/PlayThrough.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kStickFinger = 1;

class WholeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    host = startHeadlessGame("whole-run", 1280, 720);
    ASSERT_TRUE(host);
    world().seed(7);
    shots_ = qb::test::makeTempDir("whole-run");
  }
  void TearDown() override {
    pt_.reset();
    stopHeadlessGame(host);
  }
  qb::World& world() { return host->world(); }
  qb::InputSystem& input() { return host->input(); }
  qb::GameObject* player() { return Player::Instance ? &Player::Instance->gameObject() : nullptr; }
  qb::Vec3 pos() { return player()->transform().position(); }
  int scene() { return world().currentScene(); }

  void shot(const std::string& name) { pt().shot(name); }
  void play(double s) { pt().play(s); }
  bool playUntil(const std::function<bool()>& done, double s) { return pt().playUntil(done, s); }
  void tap(const std::string& path) { pt().tap(path); }
  void tapWorld(qb::Vec3 at) { pt().tapWorld(at); }
  qb::ScreenRect rectOf(const std::string& path) { return pt().rectOf(path); }
  qb::test::PlayThrough& pt() {
    if (!pt_) pt_ = std::make_unique<qb::test::PlayThrough>(*host, shots_);
    return *pt_;
  }
  /// The thumb on the movement stick: -1 full left, 1 full right, 0 lifted.
  void stick(float dir) {
    if (dir == 0.0f) {
      input().fingerUp(kStickFinger);
      return;
    }
    const qb::ScreenRect r = rectOf("HUD/MoveStick");
    const qb::Vec2 c{r.x + r.w / 2.0f, r.y + r.h / 2.0f};
    input().fingerDown(kStickFinger, c);
    world().tick(kFrame);
    input().fingerMove(kStickFinger, {c.x + dir * r.w * 0.35f, c.y});
  }
  /// Runs with the stick until the character's x passes `x`; false when it got stuck.
  bool runTo(float x, double limit = 20.0) {
    const float dir = x > pos().x ? 1.0f : -1.0f;
    stick(dir);
    const bool ok = playUntil([&] { return player() && (dir > 0 ? pos().x >= x : pos().x <= x); }, limit);
    stick(0.0f);
    play(0.2);
    return ok;
  }
  bool standing() {
    auto* b = player()->getComponent<qb::Rigidbody>();
    return b && b->velocity().y == 0.0f;
  }
  /// One press of the jump button, and optionally the power button `boostAfter` seconds later;
  /// waits until the character stands again.
  void jump(double boostAfter = -1.0) {
    tap("HUD/Jump");
    if (boostAfter >= 0.0) {
      play(boostAfter);
      tap("HUD/Power");
    }
    play(0.15);
    playUntil([&] { return standing(); }, 3.0);
    play(0.05);
  }
  std::string dreamCounter() { return UI_Inventory::instance->numberOfDream->text; }

  std::unique_ptr<qb::EngineHost> host;
  std::string shots_;
  std::unique_ptr<qb::test::PlayThrough> pt_;
};

TEST_F(WholeRun, MenuFirstVisitGuideHubDungeonDeathsContinueHomeAndAnUpgrade) {
  // ---- the title menu
  world().loadSceneNow(0);
  play(1.0);
  shot("01-menu");
  tap("MenuUi/Buttons/Play");
  ASSERT_TRUE(playUntil([&] { return scene() == 2; }, 3.0)) << "no save yet: the first visit";

  // ---- the first visit: walk up to the signpost and tap it
  play(3.5);
  shot("02-arrival");
  ASSERT_TRUE(runTo(3.2));
  play(0.4);
  shot("03-signpost");
  tapWorld(qb::Vec3(4.0f, 0.3f, 0.0f));
  ASSERT_TRUE(playUntil([&] { return scene() == 3; }, 1.0)) << "the tapped signpost leads to the guide";

  // ---- the guide climb
  play(0.5);
  ASSERT_TRUE(runTo(-2.3));
  EXPECT_TRUE(world().find("GuideHint")) << "the hint shows at the foot of the climb";
  shot("04-guide-hint");
  stick(1.0f);
  ASSERT_TRUE(playUntil([&] { return pos().x >= -1.85f; }, 2.0));
  tap("HUD/Jump");  // over the pit with a jump on the run
  ASSERT_TRUE(playUntil([&] { return pos().x > 1.2f; }, 5.0)) << "stuck at " << pos().x << ", " << pos().y;
  tap("HUD/Jump");  // up onto the step
  play(1.0);
  stick(0.0f);
  play(0.4);
  ASSERT_GT(pos().y, -0.3f) << "on the step";
  bool boosted = false;
  for (int i = 0; i < 30 && scene() == 3; ++i) {
    const float y = pos().y;
    const bool belowGap = std::fabs(y - (8.4f + 0.225f)) < 0.05f;
    jump(belowGap ? 0.28 : -1.0);
    if (belowGap && pos().y > 9.5f) {
      boosted = true;
      shot("05-guide-boosted");
    }
    if (i == 6) shot("05-guide-climbing");
  }
  EXPECT_TRUE(boosted) << "the wide gap was crossed with the air boost";
  ASSERT_TRUE(playUntil([&] { return scene() == 4; }, 2.0)) << "above height 17 the hub loads; stuck at y " << pos().y;

  // ---- the hub: the starter weapon into slot 1, through the gate
  play(0.6);
  shot("06-hub");
  ItemWorld* starter = world().findObjectOfType<ItemWorld>();
  ASSERT_NE(starter, nullptr);
  const int starterId = starter->item->ItemID;
  ASSERT_TRUE(runTo(1.45f));
  ASSERT_TRUE(world().find("HUD/Pickup")) << "the pick-up button shows at the weapon";
  tap("HUD/Pickup");
  play(0.2);
  tap("HUD/Slots/Slot1/Tap");
  play(0.3);
  EXPECT_EQ(UI_Inventory::instance->item[0]->ItemID, starterId);
  EXPECT_FALSE(world().find("GatePeaLand/Chain")) << "a carried weapon unlocks the gate";
  shot("07-hub-starter-weapon");
  ASSERT_TRUE(runTo(6.8f));
  play(0.3);
  shot("08-hub-gate-open");
  stick(1.0f);
  ASSERT_TRUE(playUntil([&] { return scene() == 5; }, 3.0)) << "the gate leads into stage 1";
  stick(0.0f);
  EXPECT_EQ(world().prefs()->getInt("stage"), 1);

  // ---- stage 1: the chests and their loot
  play(3.6);  // the generator furnishes the rooms after 3 s
  shot("09-stage1");
  std::vector<qb::Handle<chest>> chests;
  for (chest* c : world().findObjectsOfType<chest>()) chests.emplace_back(c);
  ASSERT_EQ(chests.size(), 3u) << "three chests a stage";
  int dreamsOut = 0, weaponsOut = 0;
  bool photographed = false;
  for (auto& box : chests) {
    if (!box) continue;
    // The dungeon is random: the character is set down at each chest rather than walked through
    // the maze; its touch opens it, and it walks off again with the stick.
    const qb::Vec3 at = box->transform().position();
    const size_t lyingBefore = world().findObjectsOfType<ItemWorld>().size();
    const int balanceBefore = SaveData::LoadState().tempNumberOfDream();
    player()->transform().setPosition(qb::Vec3(at.x, at.y + 0.23f, 0.0f));
    playUntil([&] { return !box || box->opened(); }, 2.0);
    ASSERT_TRUE(box && box->opened()) << "the chest opens at the touch; chest at " << at.x << ", " << at.y << " now "
                                      << (box ? box->transform().position().y : -99.0f) << "; character at " << pos().x
                                      << ", " << pos().y;
    const int loot = box->loot();
    play(0.8);  // the loot bursts out and lands
    if (loot == chest::kDreams && !photographed) {
      shot("10-chest-dreams");
      photographed = true;
    }
    // Every dream that came out is walked over, to the left and to the right.
    runTo(at.x - 1.2f, 3.0);
    runTo(at.x + 1.4f, 3.0);
    play(0.3);
    EXPECT_FALSE(box) << "leaving an opened chest breaks it";
    if (loot == chest::kDreams) dreamsOut += SaveData::LoadState().tempNumberOfDream() - balanceBefore;
    else weaponsOut += static_cast<int>(world().findObjectsOfType<ItemWorld>().size() > lyingBefore);
    std::printf("chest: loot %d, run's balance %d\n", loot, SaveData::LoadState().tempNumberOfDream());
  }
  const int collected = SaveData::LoadState().tempNumberOfDream();
  EXPECT_EQ(dreamCounter(), std::to_string(collected)) << "the HUD counts the run's dreams";
  shot("11-after-chests");

  // ---- the stage gate into stage 2
  gateDung* gate = world().findObjectOfType<gateDung>();
  ASSERT_NE(gate, nullptr);
  const qb::Vec3 g = gate->transform().position();
  // Set down on the floor a step beside the gate (the gate stands on a floor; the character
  // lands on the same one), then a step into the doorway with the stick.
  player()->transform().setPosition(qb::Vec3(g.x - 0.45f, g.y + 0.5f, 0.0f));
  play(0.8);
  shot("12-stage-gate");
  stick(1.0f);
  ASSERT_TRUE(playUntil(
      [&] { return world().sceneLoadPending() || scene() != 5 || world().prefs()->getInt("stage") == 2; }, 3.0))
      << "the character walks into the gate; gate at " << g.x << ", " << g.y << ", character at " << pos().x << ", "
      << pos().y;
  stick(0.0f);
  play(0.1);
  ASSERT_EQ(scene(), 5);
  EXPECT_EQ(world().prefs()->getInt("stage"), 2);
  EXPECT_EQ(SaveData::LoadState().MyItemSlot[0], starterId) << "the gate saved the carried weapon";
  EXPECT_EQ(SaveData::LoadState().tempNumberOfDream(), collected) << "the run's dreams go along";
  play(1.0);
  shot("13-stage2");

  // ---- a death, a continue paid with dreams
  // The run's balance is topped up so that a continue (50) and an upgrade at home are
  // affordable whatever the chests gave; the bank is still empty.
  constexpr int kTopUp = 150;
  {
    MyPlayerData d = SaveData::LoadState();
    d.tempNumberOfDream(d.tempNumberOfDream() + kTopUp);
    SaveData::SaveState(d);
  }
  const int runBalance = collected + kTopUp;
  const qb::Vec3 spawn = pos();
  player()->transform().setPosition(qb::Vec3(spawn.x + 0.4f, spawn.y, 0.0f));
  PlayerInterac::Instance->Damage(100.0f);  // the blow of a monster
  play(0.5);
  shot("14-death");
  ASSERT_TRUE(playUntil([&] { return world().find("HUD/GameOver") != nullptr; }, 2.0));
  play(0.2);
  shot("15-game-over-panel");
  tap("HUD/GameOver/Panel/Dreams");
  play(0.1);
  ASSERT_TRUE(player() && player()->activeSelf()) << "continued";
  EXPECT_EQ(SaveData::LoadState().tempNumberOfDream(), runBalance - 50);
  EXPECT_EQ(dreamCounter(), std::to_string(runBalance - 50));
  const qb::Vec3 back = UI_Inventory::instance->respawnPosition();
  EXPECT_NEAR(pos().x, back.x, 0.05f) << "back at the scene's spawn point (where the stage began)";
  play(0.4);
  shot("16-continued-blinking");
  EXPECT_EQ(player()->layer(), PlayerInterac::kInvulnerableLayer);
  play(2.2);
  EXPECT_EQ(PlayerInterac::Instance->heath, PlayerInterac::Instance->maxHeath) << "refilled while invulnerable";
  play(3.0);

  // ---- the second death: home with the run's dreams banked
  PlayerInterac::Instance->Damage(100.0f);
  ASSERT_TRUE(playUntil([&] { return scene() == 4; }, 3.0)) << "no panel the second time: home";
  EXPECT_EQ(world().prefs()->getInt("reward"), 0);
  EXPECT_EQ(SaveData::LoadState().numberOfdream(), runBalance - 50) << "the run's dreams in the bank";
  play(0.6);
  EXPECT_EQ(dreamCounter(), std::to_string(runBalance - 50)) << "the hub counts the bank";
  shot("17-home");

  // ---- an upgrade at the hub's crow
  ItemWorld* again = world().findObjectOfType<ItemWorld>();
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(runTo(1.45f));
  tap("HUD/Pickup");
  play(0.2);
  tap("HUD/Slots/Slot1/Tap");
  play(0.3);
  const int weapon = UI_Inventory::instance->item[0]->ItemID;
  const int price = UI_Inventory::instance->item[0]->getPriceUpate();
  ASSERT_GT(price, 0);
  ASSERT_TRUE(runTo(-2.9f));
  ASSERT_TRUE(world().find("HUD/Pickup")) << "the pick-up button shows at the crow";
  tap("HUD/Pickup");
  play(0.2);
  ASSERT_TRUE(world().find("UpgradePanel/Panel")) << "the crow opens the panel";
  shot("18-hub-upgrade-panel");
  tap("UpgradePanel/Panel/Card/Slot1/Buy");
  play(0.2);
  EXPECT_NE(UI_Inventory::instance->item[0]->ItemID, weapon) << "upgraded";
  EXPECT_EQ(SaveData::LoadState().numberOfdream(), runBalance - 50 - price) << "paid from the bank";
  shot("19-hub-upgraded");
  tap("UpgradePanel/Panel/Card/Close");
  play(0.3);
  EXPECT_FALSE(world().find("UpgradePanel/Panel"));
  std::printf("run: %d dreams from the chests, %d weapons; starter %d upgraded to %d for %d\n", dreamsOut, weaponsOut,
              weapon, UI_Inventory::instance->item[0]->ItemID, price);
}

}  // namespace
}  // namespace game::test
