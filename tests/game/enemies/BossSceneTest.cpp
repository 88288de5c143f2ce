// Scene 6 from its data: the boss's hall with its HUD bar, and the ending that takes a winner home
// with the run's dreams banked (once, however many endings the dead boss was hit into), leaving
// an outstanding continue for the hub gate to settle.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/UiSlider.h"
#include "game/GameRegistration.h"
#include "game/enemies/boss.h"
#include "game/settings/SaveData.h"
#include "tests/game/HeadlessGame.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

class BossScene : public ::testing::Test {
 protected:
  void SetUp() override {
    MyPlayerData data;
    data.numberOfdream(30);
    data.tempNumberOfDream(20);
    data.MyItemSlot = {26, 0, 0};
    host = startHeadlessGame("boss", 0, 0, &data);
    ASSERT_TRUE(host);
    host->prefs().setInt("reward", 2);  // a continue by dreams taken earlier in the run
    world().seed(3);
    world().loadSceneNow(6);
    qb::test::runSeconds(world(), 0.1);
    auto bosses = world().findObjectsOfType<boss>();
    ASSERT_EQ(bosses.size(), 1u);
    boss_ = bosses[0];
  }
  void TearDown() override { stopHeadlessGame(host); }
  qb::World& world() { return host->world(); }

  std::unique_ptr<qb::EngineHost> host;
  boss* boss_ = nullptr;
};

TEST_F(BossScene, TheHallHoldsTheBossWithItsBarAndTheCharacterAtTheSpawnPoint) {
  ASSERT_TRUE(boss_->slider);
  EXPECT_FLOAT_EQ(boss_->slider->value(), 1000.0f);
  qb::GameObject* spawn = world().find("SpawnPointPlayer");
  qb::GameObject* player = world().find("Player");
  ASSERT_NE(spawn, nullptr);
  ASSERT_NE(player, nullptr);
  EXPECT_NEAR(player->transform().position().x, spawn->transform().position().x, 0.1f);
  EXPECT_FLOAT_EQ(boss_->transform().localScale().x, 2.0f);
  boss_->Damage(250.0f);
  EXPECT_FLOAT_EQ(boss_->slider->value(), 750.0f);
}

TEST_F(BossScene, TheEndingBanksTheRunOnceAndTheHubArrivesWithItsDreams) {
  boss_->Damage(1000.0f);
  boss_->Damage(1.0f);  // a second ending due in the very same frame as the first
  qb::test::runSeconds(world(), 13.9);
  EXPECT_EQ(world().currentScene(), 6);
  EXPECT_EQ(SaveData::LoadState().numberOfdream(), 30) << "banked before the 14 s were up";
  qb::test::runSeconds(world(), 0.3);
  ASSERT_EQ(world().currentScene(), 4) << "the hub did not load 14 s after the death";
  qb::test::runSeconds(world(), 0.2);
  const MyPlayerData after = SaveData::LoadState();
  EXPECT_EQ(after.numberOfdream(), 50) << "the run's 20 dreams banked once";
  EXPECT_EQ(after.tempNumberOfDream(), 0) << "the hub starts a new run's balance";
  EXPECT_EQ(host->prefs().getInt("reward"), 0) << "the hub settles the continue the run left open when it loads";
}

}  // namespace
}  // namespace game::test
