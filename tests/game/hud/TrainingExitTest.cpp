// Leaving the training room: by its door, by the pause screen's Menu or by a death and the
// game-over panel's home button, the room goes back to the title and the save's bank, the run's
// balance and an owed continue stay exactly as they were (a stale balance of an abandoned run
// used to be banked by a death there). Dreams picked up in the room are not counted either.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/input/InputScript.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "game/hud/PauseScreen.h"
#include "game/hud/dream.h"
#include "game/player/PlayerInterac.h"
#include "game/scenes/ExitDoor.h"
#include "tests/game/TrainingRoomPlay.h"

namespace game::test {
namespace {

constexpr int kTitle = 0;
constexpr int kBank = 120;
constexpr int kRun = 33;  // the balance an abandoned run left behind

class TrainingExitTest : public ::testing::Test, protected TrainingRoomPlay {
 protected:
  void SetUp() override {
    MyPlayerData save;
    save.numberOfdream(kBank);
    save.tempNumberOfDream(kRun);
    openRoom(1280, 720, 3, save, "training-exit");
    host->prefs().setInt(prefkeys::kReward, prefkeys::kRewardDreams);
  }
  void TearDown() override { closeRoom(); }
  void click(const std::string& path) {
    qb::GameObject* go = world().find(path);
    ASSERT_NE(go, nullptr) << path;
    ASSERT_TRUE(go->getComponent<qb::UiButton>()->click()) << path;
  }
  void expectRunUntouched() {
    const MyPlayerData d = SaveData::LoadState();
    EXPECT_EQ(d.numberOfdream(), kBank);
    EXPECT_EQ(d.tempNumberOfDream(), kRun);
    EXPECT_EQ(host->prefs().getInt(prefkeys::kReward), prefkeys::kRewardDreams) << "the owed continue waits";
  }
};

TEST_F(TrainingExitTest, EveryWayOutLeadsToTheTitleAndLeavesTheRunAlone) {
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"pause Menu",
       [this] {
         click("HUD/Pause");
         play(0.1);
         click("PauseScreen/Screen/Panel/Menu");
       }},
      {"door",
       [this] {
         auto* exit = world().find("DoorToTitle")->getComponent<ExitDoor>();
         input().pressKey("A");
         ASSERT_TRUE(playUntil([&] { return exit->inDoorway(); }, 6.0));
         input().releaseKey("A");
         play(0.2);
         input().feed({qb::InputEvent::Kind::Action, "pickup", {}});  // E, a pad's Y, the button
       }},
      {"death and home",
       [this] {
         PlayerInterac::Instance->Damage(1000.0f);
         ASSERT_TRUE(playUntil([this] { return world().find("HUD/GameOver") != nullptr; }, 3.0))
             << "a practice death shows the panel, whatever continue the run owes";
         click("HUD/GameOver/Panel/Home");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (world().currentScene() != 1) world().loadSceneNow(1);
    play(0.5);
    c.leave();
    play(0.1);
    EXPECT_EQ(world().currentScene(), kTitle);
    EXPECT_FALSE(world().paused()) << "the title runs";
    expectRunUntouched();
  }
}

TEST_F(TrainingExitTest, StandingInTheDoorwayDoesNotLeave) {
  // Only the press leaves: a fight against the west wall stays in the room.
  auto* exit = world().find("DoorToTitle")->getComponent<ExitDoor>();
  input().pressKey("A");
  ASSERT_TRUE(playUntil([&] { return exit->inDoorway(); }, 6.0)) << "the character reached the doorway";
  play(2.0);
  input().releaseKey("A");
  play(1.0);
  EXPECT_EQ(world().currentScene(), 1);
  EXPECT_TRUE(world().find("HUD/Pickup") != nullptr) << "the doorway shows the pick-up button";
}

TEST_F(TrainingExitTest, PracticeContinuesAndDreamsLeaveTheRunAlone) {
  PlayerInterac::Instance->Damage(1000.0f);
  ASSERT_TRUE(playUntil([this] { return world().find("HUD/GameOver") != nullptr; }, 3.0));
  // The panel says what practice does: one revive for nothing, and a way back to the title.
  play(0.1);
  shot("practice-game-over");
  EXPECT_EQ(world().find("HUD/GameOver/Panel/Video/Label")->getComponent<qb::UiText>()->text, "TRY AGAIN");
  EXPECT_EQ(world().find("HUD/GameOver/Panel/Home/Label")->getComponent<qb::UiText>()->text, "MENU");
  EXPECT_EQ(world().find("HUD/GameOver/Panel/Dreams"), nullptr) << "no dreams are spent here";
  click("HUD/GameOver/Panel/Video");
  play(2.0);
  EXPECT_TRUE(player_->activeInHierarchy()) << "revived for nothing";
  EXPECT_NEAR(PlayerInterac::Instance->heath, PlayerInterac::Instance->maxHeath, 1e-3);
  world().instantiate("templates/dream.json", player_->transform().position());
  play(1.0);
  EXPECT_TRUE(world().findObjectsOfType<dream>().empty()) << "the dream was picked up";
  expectRunUntouched();
}

}  // namespace
}  // namespace game::test
