// The boss fight played through the on-screen controls, seeded: the character takes the weapon
// in its saved slot with a slot tap, runs at the boss with the move stick and swings with the
// melee button; it falls once and continues for 50 dreams from the game-over panel, then beats
// the boss; every attack the boss makes, its level-up, its death, the two messages and the
// arrival in the hub with the run's dreams banked are photographed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiWidget.h"
#include "game/GameRegistration.h"
#include "game/enemies/boss.h"
#include "game/hud/MessBox.h"
#include "game/hud/UI_Inventory.h"
#include "game/player/PlayerInterac.h"
#include "game/settings/SaveData.h"
#include "tests/game/HeadlessGame.h"
#include "tests/support/PlayThrough.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

constexpr int kWeapon = 16;  // a melee weapon of 30 a blow: 34 blows for the boss's 1000
constexpr float kFrame = 1.0f / 60.0f;

class BossFight : public ::testing::Test {
 protected:
  void SetUp() override {
    MyPlayerData data;
    data.MyItemSlot = {kWeapon, 0, 0};
    data.numberOfdream(40);
    data.tempNumberOfDream(75);  // the run's balance, enough for one continue by dreams
    host = startHeadlessGame("boss-fight", 1280, 720, &data);
    ASSERT_TRUE(host);
    world().seed(17);
    world().loadSceneNow(6);
    player_ = world().find("Player");
    ASSERT_NE(player_, nullptr);
    auto bosses = world().findObjectsOfType<boss>();
    ASSERT_EQ(bosses.size(), 1u);
    boss_ = bosses[0];
    bossObj_ = qb::Handle<qb::GameObject>(&boss_->gameObject());
    through_ = std::make_unique<qb::test::PlayThrough>(*host, qb::test::makeTempDir("boss-fight"));
  }
  void TearDown() override { stopHeadlessGame(host); }
  qb::World& world() { return host->world(); }
  qb::InputSystem& input() { return host->input(); }
  float px() const { return player_->transform().position().x; }
  float bx() const { return boss_->transform().position().x; }
  bool bossHere() const { return static_cast<bool>(bossObj_); }

  void shot(const std::string& name) { through_->shot(name); }
  /// One frame, with the photographs that fall due in it.
  void frame() {
    world().tick(kFrame);
    ++frames_;
    if (bossHere()) watch();
    for (auto it = due_.begin(); it != due_.end();) {
      if (world().now() >= it->second.first) {
        shot(it->second.second);
        it = due_.erase(it);
      } else {
        ++it;
      }
    }
  }
  void play(double s) {
    for (int i = 0; i < static_cast<int>(s * 60.0 + 0.5); ++i) frame();
  }
  /// A finger's tap on the centre of an on-screen widget (down one frame, up the next), through
  /// this test's frames so that photographs falling due meanwhile are taken.
  void tap(const std::string& path) {
    const qb::ScreenRect r = through_->rectOf(path);
    input().fingerDown(qb::test::PlayThrough::kTapFinger, {r.x + r.w / 2.0f, r.y + r.h / 2.0f});
    frame();
    input().fingerUp(qb::test::PlayThrough::kTapFinger);
    frame();
  }
  /// Photographs `name` `after` seconds from now (once per name).
  void photo(const std::string& name, double after) {
    if (taken_.count(name)) return;
    taken_[name] = true;
    due_.emplace(order_++, std::make_pair(world().now() + after, name));
  }
  /// Watches the boss: each attack the first time it starts in view, the roar, the death.
  void watch() {
    const int s = boss_->State;
    const bool locked = boss_->lockstate;
    const bool inView = std::abs(bx() - px()) < 5.0f;
    if (locked && !wasLocked_)
      std::printf("%.2f s: attack %d, boss at %.2f with %.0f, character at %.2f with %.0f\n", world().now(), s, bx(),
                  boss_->currentHeath(), px(), PlayerInterac::Instance->heath);
    if (s == boss::kDash && inView) photo("attack-4-dash", 0.1);
    if (locked && !wasLocked_ && inView) {
      switch (s) {
        case boss::kDoubleStrike:
          photo("attack-2-double-strike-chop", 0.22);
          photo("attack-2-double-strike-backhand", 0.72);
          break;
        case boss::kLunge: photo("attack-3-lunge", 0.18); break;
        case boss::kJumpAttack:
          photo("attack-5-jump-airborne", 0.45);
          photo("attack-5-jump-landing-smash", 1.24);
          break;
        case boss::kSlam:
          photo("attack-6-slam-leap", 0.5);
          photo("attack-6-slam-impact-ring", 0.9);
          photo("attack-6-slam-charge", 1.3);
          break;
        default: break;
      }
    }
    if (boss_->trigger1 && !sawLevelUp_) {
      sawLevelUp_ = true;
      levelUpAt_ = world().now();
    }
    if (auto* a = boss_->gameObject().getComponent<qb::Animator>(); a && a->isInState("LevelUp")) {
      photo("levelup-roar", 0.8);
      photo("levelup-grown", 2.6);
    }
    if (boss_->lockAll && deadAt_ < 0.0) {
      deadAt_ = world().now();
      photo("death-fall", 1.6);
      photo("death-still", 4.0);
      photo("ending-message-1", 6.4);
      photo("ending-message-2", 9.4);
    }
    wasLocked_ = locked;
  }

  std::unique_ptr<qb::EngineHost> host;
  qb::GameObject* player_ = nullptr;
  boss* boss_ = nullptr;
  qb::Handle<qb::GameObject> bossObj_;
  std::unique_ptr<qb::test::PlayThrough> through_;  // photographs and widget places
  std::map<int, std::pair<double, std::string>> due_;
  std::map<std::string, bool> taken_;
  int order_ = 0;
  long frames_ = 0;
  bool wasLocked_ = false;
  bool sawLevelUp_ = false;
  double levelUpAt_ = -1.0, deadAt_ = -1.0;
};

TEST_F(BossFight, TheCharacterBeatsTheBossWithItsSavedWeaponAndGoesHomeWithTheRunsDreams) {
  play(0.5);
  shot("0-hall");
  UI_Inventory* inv = UI_Inventory::instance.get();
  ASSERT_NE(inv, nullptr);
  ASSERT_EQ(inv->item[0]->ItemID, kWeapon) << "the saved slot came into the HUD";
  ASSERT_TRUE(inv->numberOfDream);
  EXPECT_EQ(inv->numberOfDream->text, "75") << "the counter shows the run's balance";
  tap("HUD/Slots/Slot1/Tap");
  ASSERT_TRUE(inv->MeleAttack->activeSelf()) << "the melee button shows for the weapon in hand";
  const float heathAtStart = PlayerInterac::Instance->heath;

  // The fight: close in to the edge of the boss's reach and swing; its blows throw the character
  // back, and it comes again. At its fall the game-over panel offers the continue for 50 dreams.
  const double limit = world().now() + 90.0;
  int swing = 0;
  int deaths = 0;
  int continues = 0;
  bool wasActive = true;
  while (bossHere() && !boss_->lockAll && world().now() < limit) {
    const bool active = player_->activeInHierarchy();
    if (!active) {
      if (wasActive) {
        ++deaths;
        photo("character-down", 0.5);
      }
      wasActive = false;
      input().setStick("move", {0.0f, 0.0f});
      if (inv->gameOver && inv->gameOver->activeInHierarchy()) {
        shot("game-over-panel");
        tap("HUD/GameOver/Panel/Dreams");
        ++continues;
        photo("continue-back-at-spawn", 0.3);
      } else {
        frame();
      }
      continue;
    }
    wasActive = true;
    const float dx = bx() - px();
    const float dist = std::abs(dx);
    const float side = dx > 0.0f ? 1.0f : -1.0f;
    // Close in on the boss's body: a swing meets the body itself, not the reach it strikes in.
    input().setStick("move", {dist > 0.7f ? side : 0.0f, 0.0f});
    if (dist < 1.0f && ++swing % 8 == 0) {
      tap("HUD/Melee");
    } else {
      frame();
    }
  }
  input().setStick("move", {0.0f, 0.0f});
  ASSERT_TRUE(bossHere());
  ASSERT_TRUE(boss_->lockAll) << "the boss still stands with " << boss_->currentHeath() << " after the fight's time";
  EXPECT_TRUE(sawLevelUp_);
  std::printf("fight: %.1f s, the character fell %d times, health %.0f of %.0f at the end\n", deadAt_, deaths,
              PlayerInterac::Instance->heath, heathAtStart);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(continues, 1);
  EXPECT_EQ(host->prefs().getInt("reward"), 2) << "the continue by dreams is outstanding";

  // The ending: the two messages, the hub 14 s after the death with the run banked.
  MessBox* box = MessBox::Instance.get();
  ASSERT_NE(box, nullptr);
  while (world().now() < deadAt_ + 6.3) frame();
  EXPECT_EQ(box->text->text, boss::kMessage1);
  while (world().now() < deadAt_ + 9.3) frame();
  EXPECT_EQ(box->text->text, boss::kMessage2);
  while (world().now() < deadAt_ + 13.9) frame();
  EXPECT_EQ(world().currentScene(), 6);
  while (world().currentScene() == 6 && world().now() < deadAt_ + 15.0) frame();
  ASSERT_EQ(world().currentScene(), 4) << "no hub after the ending";
  bossObj_.reset();
  play(1.0);
  shot("hub-arrival");
  const MyPlayerData after = SaveData::LoadState();
  EXPECT_EQ(after.numberOfdream(), 40 + 75 - 50) << "the run's dreams, less the continue, banked on the way home";
  EXPECT_EQ(host->prefs().getInt("reward"), 0) << "the hub settles the continue the run left open when it loads";
  EXPECT_EQ(after.tempNumberOfDream(), 0);
  EXPECT_EQ(after.MyItemSlot[0], 0) << "the hub takes the run's weapons";
  for (const char* name : {"attack-2-double-strike-chop", "attack-3-lunge", "attack-4-dash", "attack-5-jump-airborne",
                           "attack-6-slam-impact-ring", "levelup-roar", "ending-message-1"})
    if (!taken_.count(name)) std::printf("this fight never showed %s\n", name);
}

// The slam on cue, photographed: the leap, the impact with its dust and shock ring, the charge.
TEST_F(BossFight, TheSlamReadsOnScreen) {
  play(0.5);
  boss_->stopAllRoutines();
  boss_->Damage(401.0f);
  play(3.5);
  PlayerInterac::Instance->heath = 1e6f;
  player_->transform().setPosition(qb::Vec3(bx() - 4.5f, 0.3f, 0.0f));
  play(0.6);
  while (boss_->lockstate) frame();
  const float before = PlayerInterac::Instance->heath;
  boss_->State = boss::kSlam;
  wasLocked_ = false;
  play(1.6);
  EXPECT_TRUE(taken_.count("attack-6-slam-impact-ring"));
  EXPECT_LT(PlayerInterac::Instance->heath, before) << "the ring missed a character 4.5 away";
}

}  // namespace
}  // namespace game::test
