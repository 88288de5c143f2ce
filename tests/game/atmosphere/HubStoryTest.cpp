// The hub's story: the arrival on a first visit (and its removal, with the whale, later), the
// fish moment's trigger line and timings, and the whale moment holding the player only while
// the whale plays, giving the run speed back and never playing twice in a visit.
#include "engine/anim/SequencePlayer.h"
#include "engine/audio/AudioSource.h"
#include "game/scenes/FirstTimeOnPeaLand.h"
#include "game/scenes/PlayerComeFishStop.h"
#include "game/scenes/PlayerComeToMouseWhale.h"
#include "tests/game/atmosphere/AtmosphereFixture.h"

namespace game::test {
namespace {

class HubStoryTest : public AtmosphereFixture {
 protected:
  void SetUp() override {
    AtmosphereFixture::SetUp();
    player_ = &placePlayer(qb::Vec3(0.0f, 0.225f, 0.0f));
  }
  void tellStory() {
    story_ = spawn("templates/hub_story.json");
    frames(1);
  }
  qb::GameObject* find(const char* path) const { return host_->world().find(path); }
  PlayerComeFishStop* fish() const {
    qb::GameObject* g = find("Story/Whale/FishStop");
    return g ? g->getComponent<PlayerComeFishStop>() : nullptr;
  }
  PlayerComeToMouseWhale* whale() const {
    qb::GameObject* g = find("Story/Whale/MouseWhale");
    return g ? g->getComponent<PlayerComeToMouseWhale>() : nullptr;
  }
  void walkTo(float x) { player_->transform().setPosition(qb::Vec3(x, 0.225f, 0.0f)); }

  Player* player_ = nullptr;
  qb::GameObject* story_ = nullptr;
};

TEST_F(HubStoryTest, FirstVisitWithoutASavePlaysTheArrivalAndWritesTutorialPassedAtOnce) {
  tellStory();
  qb::GameObject* arrival = find("Story/FirstTimeOnPeaLand");
  ASSERT_NE(arrival, nullptr);
  EXPECT_TRUE(arrival->getComponent<qb::SequencePlayer>()->isPlaying());
  EXPECT_TRUE(SaveData::LoadState().passTutorial()) << "stored before the arrival is over";
  EXPECT_EQ(SaveData::lastLoadSource(), SaveSource::File);
  EXPECT_NE(find("Story/Whale"), nullptr);
}

TEST_F(HubStoryTest, LaterVisitsRemoveTheArrivalAndTheWhaleWithItsMoments) {
  MyPlayerData d;
  d.passTutorial(true);
  SaveData::SaveState(d);
  tellStory();
  frames(1);
  EXPECT_EQ(find("Story/FirstTimeOnPeaLand"), nullptr);
  EXPECT_EQ(find("Story/Whale"), nullptr);
  walkTo(6.0f);
  seconds(0.5);
  EXPECT_FLOAT_EQ(player_->runspeed, 5.0f);
}

TEST_F(HubStoryTest, FishMomentStartsAtExactlyTwoAndAHalfWithItsSequenceSoundAndPermission) {
  struct Case {
    float x;
    bool starts;
  };
  for (const Case c : {Case{2.49f, false}, Case{2.5f, true}}) {
    SCOPED_TRACE(c.x);
    if (story_) world().destroy(story_);
    walkTo(0.0f);
    frames(1);
    SaveData::SaveState(MyPlayerData{});  // each round is a first visit
    tellStory();
    walkTo(c.x);
    frames(1);
    EXPECT_EQ(fish()->playerCame(), c.starts);
  }
  // Timings from the arrival at the line (the player walks back at once: nothing changes).
  walkTo(0.0f);
  qb::SequencePlayer* seq = find("Story/Whale/FishStop")->getComponent<qb::SequencePlayer>();
  qb::AudioSource* sound = find("Story/Whale/FishStop")->getComponent<qb::AudioSource>();
  seconds(1.4);
  EXPECT_FALSE(seq->isPlaying());
  seconds(0.2);
  EXPECT_TRUE(seq->isPlaying()) << "the fish at 1.5 s";
  EXPECT_FALSE(sound->isPlaying());
  seconds(2.0);
  EXPECT_TRUE(sound->isPlaying()) << "its bubbles at 3.5 s";
  seconds(16.2);
  EXPECT_FALSE(fish()->AlowGo);
  seconds(0.3);
  EXPECT_TRUE(fish()->AlowGo) << "the whale's step opens at 20 s";
}

TEST_F(HubStoryTest, WhaleWaitsForPermissionTriggersOnlyPastFiveAndGivesTheRunSpeedBackOnce) {
  tellStory();
  walkTo(6.0f);  // past both lines long before the 20 s are over
  seconds(10.0);
  EXPECT_FLOAT_EQ(player_->runspeed, 5.0f) << "not held before the first step allows it";
  EXPECT_FALSE(whale()->done());
  walkTo(5.0f);  // exactly on the line: not past it
  seconds(10.5);
  ASSERT_TRUE(fish()->AlowGo);
  EXPECT_FALSE(whale()->TimeToGo());
  EXPECT_FLOAT_EQ(player_->runspeed, 5.0f);
  qb::SequencePlayer* seq = find("Story/Whale/MouseWhale")->getComponent<qb::SequencePlayer>();
  EXPECT_FALSE(seq->isPlaying());

  walkTo(5.01f);
  frames(1);
  EXPECT_TRUE(seq->isPlaying());
  EXPECT_FLOAT_EQ(player_->runspeed, 0.0f) << "held while the whale speaks";
  player_->runspeed = 3.0f;  // whatever else sets it, the hold wins while the whale plays
  frames(1);
  EXPECT_FLOAT_EQ(player_->runspeed, 0.0f);
  seconds(seq->sequence()->duration() + 0.1);
  EXPECT_FALSE(seq->isPlaying());
  EXPECT_TRUE(whale()->done());
  EXPECT_FLOAT_EQ(player_->runspeed, 5.0f) << "the speed it had when the whale came";
  seconds(2.0);  // still past the line: the moment does not come round again this visit
  EXPECT_FALSE(seq->isPlaying());
  EXPECT_FLOAT_EQ(player_->runspeed, 5.0f);
}

}  // namespace
}  // namespace game::test
