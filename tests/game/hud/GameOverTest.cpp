// The game over and the continue, played through the panel's buttons: the panel 2 s after the
// death, a continue by dreams (exactly 50 is enough, 49 is not), a continue by video (only
// when one is ready, only once), the revival at the spawn point with the refill under
// invulnerability, the second death going home with the run's dreams banked (once), and a
// promised video shown at that second death.
#include <cmath>

#include "engine/platform/AdService.h"
#include "engine/render/Light2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiText.h"
#include "game/hud/MessBox.h"
#include "tests/game/hud/RunFixture.h"

namespace game::test {
namespace {

using GameOver = RunFixture;

TEST_F(GameOver, DeathShowsThePanelTwoSecondsLaterAndDreamsBuyOneContinue) {
  setDreams(50, 7);
  player().transform().setPosition(qb::Vec3(3.0f, 0.3f, 0.0f));
  run(0.3);
  vitals().Damage(100.0f);
  EXPECT_FALSE(player().activeSelf()) << "the fallen character's object goes inactive";
  run(1.9);
  EXPECT_FALSE(shown("HUD/GameOver")) << "not before 2 s";
  run(0.2);
  ASSERT_TRUE(shown("HUD/GameOver"));

  EXPECT_EQ(world().find("HUD/GameOver/Panel/Dreams")->getComponent<qb::UiButton>()->color.a, 1.0f)
      << "50 pays: not greyed";
  ASSERT_TRUE(click("HUD/GameOver/Panel/Dreams"));
  EXPECT_FALSE(shown("HUD/GameOver"));
  EXPECT_TRUE(player().activeSelf());
  EXPECT_EQ(save().tempNumberOfDream(), 0) << "exactly 50 is enough and leaves 0";
  EXPECT_EQ(save().numberOfdream(), 7) << "paying for a continue never touches the bank";
  EXPECT_EQ(pref("reward"), prefkeys::kRewardDreams);
  EXPECT_EQ(inv().numberOfDream->text, "0");
  EXPECT_NEAR(player().transform().position().x, 0.0f, 0.05f) << "back where the scene began";
  EXPECT_EQ(player().layer(), PlayerInterac::kInvulnerableLayer) << "invulnerable while it heals";
  ASSERT_TRUE(vitals().reviveGlow);
  EXPECT_TRUE(vitals().reviveGlow->enabled()) << "a steady glow under the blink";
  auto* sprite = player().getComponent<qb::SpriteRenderer>();
  EXPECT_EQ(sprite->outline.a, 1.0f) << "and an outline that does not blink";
  run(0.5);
  EXPECT_GT(vitals().heath, 5.0f);
  EXPECT_LT(vitals().heath, vitals().maxHeath) << "one point every 0.01 s, not at once";
  run(2.0);
  EXPECT_EQ(vitals().heath, vitals().maxHeath);
  run(3.0);
  EXPECT_EQ(player().layer(), PlayerInterac::kPlayerLayer) << "5 s of invulnerability";
  EXPECT_FALSE(vitals().reviveGlow->enabled()) << "and the glow with it";
  EXPECT_EQ(sprite->outline.a, 0.0f) << "and the outline";

  // The second death goes home at once: no panel, the run's dreams banked.
  setDreams(12, 7);
  die();
  EXPECT_FALSE(shown("HUD/GameOver"));
  EXPECT_EQ(pref("reward"), prefkeys::kRewardNone);
  run(0.05);
  EXPECT_EQ(world().currentScene(), 4);
  EXPECT_EQ(save().numberOfdream(), 19);
}

TEST_F(GameOver, FortyNineDreamsBuyNothingAndHomeBanksTheRunOnce) {
  setDreams(49, 3);
  die();
  ASSERT_TRUE(shown("HUD/GameOver"));
  const qb::UiButton* dreams = world().find("HUD/GameOver/Panel/Dreams")->getComponent<qb::UiButton>();
  EXPECT_LT(dreams->color.a, 1.0f) << "greyed while the run cannot pay";
  EXPECT_TRUE(dreams->interactable) << "yet it still takes the press";
  click("HUD/GameOver/Panel/Dreams");
  EXPECT_TRUE(shown("HUD/GameOver")) << "refused silently: the panel stays";
  EXPECT_EQ(save().tempNumberOfDream(), 49);
  EXPECT_EQ(pref("reward"), 0);
  // Two presses of home in one frame bank the run once.
  inv().LoadSceen4();
  inv().LoadSceen4();
  run(0.05);
  EXPECT_EQ(world().currentScene(), 4);
  EXPECT_EQ(save().numberOfdream(), 52);
  EXPECT_EQ(pref("reward"), 0) << "home with no continue taken";
}

TEST_F(GameOver, AVideoContinueNeedsAReadyVideoWorksOnceAndItsVideoPlaysAtTheNextDeath) {
  die();
  ASSERT_TRUE(shown("HUD/GameOver"));
  // The scene is younger than the ads' ready time: the button does nothing yet.
  ASSERT_FALSE(Advertise::Instance->PlayeReWaredVideoAdIsReady());
  click("HUD/GameOver/Panel/Video");
  EXPECT_TRUE(shown("HUD/GameOver"));
  run(host->ads().settings().readySeconds);
  ASSERT_TRUE(click("HUD/GameOver/Panel/Video"));
  EXPECT_TRUE(player().activeSelf());
  EXPECT_EQ(pref("reward"), prefkeys::kRewardVideo);
  EXPECT_TRUE(inv().playerBackFromDead);
  run(0.1);
  EXPECT_EQ(MessBox::Instance->text->text, "thank :) the video ad will start before the reward ");
  EXPECT_FALSE(host->ads().showing()) << "the video waits for the next game over";

  inv().OneMoreLife();  // a second continue in the same scene is refused
  EXPECT_EQ(pref("reward"), prefkeys::kRewardVideo);

  setDreams(8, 1);
  run(4.0);
  die();
  EXPECT_FALSE(shown("HUD/GameOver"));
  EXPECT_TRUE(host->ads().showing()) << "the promised video";
  EXPECT_EQ(pref("reward"), 0);
  run(0.05);
  EXPECT_EQ(world().currentScene(), 4) << "home while the video plays over it";
  EXPECT_EQ(save().numberOfdream(), 9);
  EXPECT_TRUE(shown("HouseAd")) << "the card survives the load";
}

TEST_F(GameOver, AFailingVideoStillLetsTheRunGoHome) {
  teardown();
  build("fail");
  run(host->ads().settings().readySeconds);
  die();
  ASSERT_TRUE(click("HUD/GameOver/Panel/Video"));
  run(1.0);
  die();
  run(0.05);
  EXPECT_EQ(world().currentScene(), 4);
  EXPECT_EQ(pref("reward"), 0);
}

}  // namespace
}  // namespace game::test
