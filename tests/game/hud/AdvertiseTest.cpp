// The house ad backend and the game's ad component: readiness a few seconds after the start,
// the card with its countdown and close button, skipping an interstitial, the never and fail
// modes, and how each ending sets (or does not set) rewardVideoIsFinish.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/platform/AdService.h"
#include "engine/ui/HouseAdCard.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "game/GameRegistration.h"
#include "game/settings/Advertise.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

// Tallies the listener calls. Endings keep their placement and result in order of arrival, so a
// test can check both how many there were and how each one ended.
struct Heard : qb::AdListener {
  std::vector<std::pair<std::string, qb::AdResult>> finished;
  int ready = 0, started = 0;
  void onAdReady(const std::string&) override { ++ready; }
  void onAdStarted(const std::string&) override { ++started; }
  void onAdFinished(const std::string& p, qb::AdResult r) override { finished.emplace_back(p, r); }
};

// There is no SetUp: each test calls make with the ad mode it needs before it touches host or ad,
// which are null until then.
class Ads : public ::testing::Test {
 protected:
  void make(const std::string& mode) {
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    registerGameComponents(qb::ComponentRegistry::global());
    qb::EngineOptions o;
    o.dataDir = qb::test::makeTempDir("ads");
    o.ads = mode;
    host = std::make_unique<qb::EngineHost>(o);
    ASSERT_TRUE(host->ok());
    // Registered before the Advertise component exists, so nothing the service reports after the
    // component starts it can be missed.
    host->ads().addListener(&heard);
    qb::GameObject& go = world().createObject("Advertise");
    ad = &go.addComponent<Advertise>();
    run(0.05);  // its first frame starts the service
  }
  // Also called by hand between cases, so it must cope with a null host. The listener comes off
  // while the host still lives; members are destroyed in reverse order, so without this heard
  // would go before the host that points to it.
  void TearDown() override {
    if (host) host->ads().removeListener(&heard);
    if (host) host->world().clear();
    host.reset();
  }
  qb::World& world() { return host->world(); }
  qb::HouseAds& ads() { return host->ads(); }
  void run(double s) { qb::test::runSeconds(world(), s, 0.05f); }
  qb::GameObject* card() { return world().find("HouseAd"); }

  std::unique_ptr<qb::EngineHost> host;
  Heard heard;
  Advertise* ad = nullptr;
};

TEST_F(Ads, TheHouseVideoIsReadyAfterAFewSecondsPlaysItsCountdownAndFinishesOnClose) {
  make("house");
  EXPECT_EQ(ad->gameID().size(), 7u) << "a seven-digit identifier from the data file";
  EXPECT_EQ(ad->rewardedVideoAd(), "rewardedVideo");
  EXPECT_EQ(ad->interstitialsAd(), "video");
  EXPECT_FALSE(ad->PlayeReWaredVideoAdIsReady()) << "not at once";
  ad->PlayRewaredVideoAd();
  EXPECT_FALSE(ads().showing()) << "an unready placement is not shown";
  // make has already run 0.05 s, so this wait ends slightly past the ready time.
  run(ads().settings().readySeconds);
  EXPECT_TRUE(ad->PlayeReWaredVideoAdIsReady());
  EXPECT_EQ(heard.ready, 1);

  ad->PlayRewaredVideoAd();
  ASSERT_TRUE(ads().showing());
  EXPECT_EQ(heard.started, 1);
  run(0.1);
  ASSERT_NE(card(), nullptr);
  auto* countdown = world().find("HouseAd/Card/Countdown")->getComponent<qb::UiText>();
  EXPECT_EQ(countdown->text, "5");
  EXPECT_EQ(world().find("HouseAd/Card/Close"), nullptr) << "no close button during the countdown";
  EXPECT_EQ(world().find("HouseAd/Card/Skip"), nullptr) << "a rewarded video cannot be skipped";
  ads().close();
  EXPECT_TRUE(ads().showing()) << "closing before the countdown ends does nothing";

  // The card survives a scene change: the promised video plays over the loading hub.
  world().sceneList().set({"scenes/scene0.json", "scenes/scene0.json"});
  world().loadScene(1);
  // The card has already run for 0.1 s, so a full video length takes the countdown past its end,
  // with the scene change falling inside it.
  run(ads().settings().videoSeconds);
  ASSERT_NE(world().find("HouseAd/Card/Close"), nullptr);
  // Pressed through the card's own button rather than ads().close(), which also tests the link
  // between the two.
  world().find("HouseAd/Card/Close")->getComponent<qb::UiButton>()->click();
  run(0.05);
  EXPECT_FALSE(ads().showing());
  EXPECT_EQ(card(), nullptr) << "the card goes with the video";
  // A single entry also shows that the early close above reported no ending.
  ASSERT_EQ(heard.finished.size(), 1u);
  EXPECT_EQ(heard.finished[0].second, qb::AdResult::Finished);
}

TEST_F(Ads, EachEndingOfAVideoSetsTheFinishFlagOrNot) {
  struct Case {
    const char* mode;
    bool interstitial;
    bool skip;
    bool flag;
  } cases[] = {
      {"house", false, false, true},  // a rewarded video played through
      {"house", true, false, false},  // a finished interstitial changes nothing
      {"house", true, true, false},   // a skipped video does not count
      {"fail", false, false, true},   // a failed rewarded video counts as ended
      {"fail", true, false, true},    // so does a failed interstitial
  };
  for (const Case& c : cases) {
    // Each mode needs a new host, and a new component means the flag carries nothing over from the
    // case before. Heard is emptied only once the old host is gone, so the count of one below
    // belongs to this case alone.
    TearDown();
    heard = Heard{};
    make(c.mode);
    run(ads().settings().readySeconds);
    ASSERT_TRUE(ad->PlayeReWaredVideoAdIsReady()) << c.mode;
    if (c.interstitial) ad->PlayInterstitialAd();
    else ad->PlayRewaredVideoAd();
    // When nothing is on show this block is skipped and no more frames run, so the ending must
    // have been reported by the play call itself.
    if (ads().showing()) {
      if (c.skip) {
        run(ads().settings().skipAfterSeconds + 0.1);
        ASSERT_TRUE(ads().canSkip());
        ads().skip();
      } else {
        run(ads().settings().videoSeconds);
        ads().close();
      }
    }
    ASSERT_EQ(heard.finished.size(), 1u) << c.mode;
    EXPECT_EQ(ad->rewardVideoIsFinish, c.flag)
        << c.mode << (c.interstitial ? " interstitial" : " rewarded") << (c.skip ? " skipped" : "");
  }
}

TEST_F(Ads, NeverModeHasNoVideoReady) {
  make("never");
  // Three times the normal wait, so a video that was merely late would be caught.
  run(ads().settings().readySeconds * 3);
  EXPECT_FALSE(ad->PlayeReWaredVideoAdIsReady());
  ad->PlayRewaredVideoAd();
  EXPECT_FALSE(ads().showing());
  // A refused play reports no ending at all, unlike fail mode, where one arrives and sets the
  // flag.
  EXPECT_TRUE(heard.finished.empty());
}

}  // namespace
}  // namespace game::test
