// The gates: the stage gate's stage arithmetic (absent stage, an ordinary stage, stage 7 to the
// boss even when used, the weapons saved on every path including stage 7's), one use per gate,
// the run's dreams left alone; its "open" by horizontal distance only. The hub gate: chained with
// empty slots wherever the character stands, unlocked for good by a carried weapon, starting a
// run at stage 1 with the run's dreams zeroed, and settling a continue the last run left open.
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "game/dungeon/gateDung.h"
#include "game/dungeon/gatePeaLand.h"
#include "tests/game/hud/RunFixture.h"

namespace game::test {
namespace {

class Gates : public RunFixture {
 protected:
  void carry(std::array<int, 3> ids) {
    for (size_t i = 0; i < 3; ++i) inv().item[i]->ItemID = ids[i];
  }
  void stand(float x, float y = 0.3f) {
    player().transform().setPosition(qb::Vec3(x, y, 0.0f));
    run(0.1);
  }
  gateDung& stageGate(float x) {
    return *add(R"({"template": "templates/gate_dung.json", "position": [)" + std::to_string(x) + ", 0.05]}")
                ->getComponent<gateDung>();
  }
  gatePeaLand& hubGate(float x) {
    return *add(R"({"template": "templates/gate_pea_land.json", "position": [)" + std::to_string(x) + ", 0]}")
                ->getComponent<gatePeaLand>();
  }
  /// Finishes the frame in which a scene load was asked for; the build index it landed in.
  int loaded() {
    run(0.02);
    return world().currentScene();
  }
};

TEST_F(Gates, TheStageGateCountsStagesAndSavesTheWeaponsOnEveryPath) {
  struct Case {
    int stage;        // stored before entering (-1: absent)
    bool usedBefore;  // the gate's locker already set
    int stageAfter;
    int scene;  // -1: no load
    bool weaponsSaved;
  } cases[] = {
      {-1, false, 1, 5, true},  // no stage stored: plays as stage 1 again
      {3, false, 4, 5, true},  {6, false, 7, 5, true},
      {7, false, 8, 6, true},   // the last stage leads to the boss, weapons kept for it
      {7, true, 8, 6, true},    // even through a used gate
      {4, true, 4, -1, false},  // a used gate does nothing more
  };
  for (const Case& c : cases) {
    teardown();
    build("house", 5);  // the dungeon is the active scene the gate reloads
    if (c.stage >= 0) setPref("stage", c.stage);
    setDreams(17, 2);
    carry({12, 0, 40});
    gateDung& gate = stageGate(3.0f);
    gate.locker = c.usedBefore;
    const int before = world().currentScene();
    stand(3.0f);
    EXPECT_EQ(pref("stage"), c.stageAfter) << "stage " << c.stage;
    const int scene = loaded();
    EXPECT_EQ(scene, c.scene < 0 ? before : c.scene) << "stage " << c.stage;
    const auto slots = save().MyItemSlot;
    EXPECT_EQ(slots == (std::array<int, 3>{12, 0, 40}), c.weaponsSaved) << "stage " << c.stage;
    EXPECT_EQ(save().tempNumberOfDream(), 17) << "the stage gate leaves the run's dreams alone";
  }
}

TEST_F(Gates, TheStageGateOpensByHorizontalDistanceOnly) {
  gateDung& gate = stageGate(8.0f);
  auto open = [&] {
    run(0.6);
    return gate.animator->getBool("open");
  };
  struct Spot {
    float x, y;
    bool open;
  } spots[] = {{0.0f, 0.3f, false}, {6.4f, 0.3f, false}, {6.6f, 0.3f, true}, {8.0f, 6.0f, true}, {9.4f, 0.3f, true}};
  for (const Spot& s : spots) {
    player().transform().setPosition(qb::Vec3(s.x, s.y, 0.0f));
    auto* body = player().getComponent<qb::Rigidbody>();
    body->setGravityScale(s.y > 1.0f ? 0.0f : 2.0f);  // hold it high above the gate
    body->setVelocity(qb::Vec2(0.0f, 0.0f));
    EXPECT_EQ(open(), s.open) << s.x << ", " << s.y;
  }
}

TEST_F(Gates, TheHubGateStaysChainedWithEmptySlotsAndStartsARunOnceUnlocked) {
  setDreams(23, 4);
  gatePeaLand& gate = hubGate(6.0f);
  qb::Handle<qb::GameObject> chain = gate.chain;
  for (float x : {0.0f, 4.6f, 6.0f, 8.0f}) {
    stand(x);
    EXPECT_TRUE(gate.locker) << x;
    EXPECT_FALSE(gate.animator->getBool("open")) << x;
    EXPECT_TRUE(chain) << "the chain stays";
  }
  EXPECT_FALSE(world().sceneLoadPending());
  EXPECT_EQ(world().currentScene(), -1) << "entering the locked gate does nothing";

  stand(2.0f);
  carry({0, 27, 0});
  run(0.1);
  EXPECT_FALSE(gate.locker);
  EXPECT_FALSE(chain) << "the chain is gone for good";
  EXPECT_FALSE(gate.animator->getBool("open")) << "not before x = 4.5";
  setPref("reward", prefkeys::kRewardDreams);  // the last run's continue was never settled
  stand(6.0f);
  EXPECT_EQ(loaded(), 5);
  EXPECT_EQ(pref("stage"), 1);
  EXPECT_EQ(pref("reward"), 0) << "this run gets its own continue";
  EXPECT_EQ(save().tempNumberOfDream(), 0) << "the run's dreams start from zero";
  EXPECT_EQ(save().numberOfdream(), 4);
  EXPECT_EQ(save().MyItemSlot, (std::array<int, 3>{0, 27, 0}));
}

TEST_F(Gates, AVideoStillOwedIsShownInTheHubAsSoonAsOneIsReadyAndNeverAtTheGate) {
  setPref("reward", prefkeys::kRewardVideo);
  hubGate(3.0f);  // the hub loads: its gate is created
  run(0.1);
  EXPECT_FALSE(host->ads().showing()) << "no video is ready yet";
  EXPECT_EQ(pref("reward"), prefkeys::kRewardVideo) << "the video is still owed";
  run(host->ads().settings().readySeconds);
  EXPECT_TRUE(host->ads().showing()) << "the owed video plays in the hub once one is ready";
  EXPECT_EQ(pref("reward"), 0) << "settled before the gate is reached";
  run(host->ads().settings().videoSeconds + 0.5);
  host->ads().close();
  run(0.1);
  ASSERT_FALSE(host->ads().showing());
  carry({7, 0, 0});
  stand(3.0f);
  EXPECT_EQ(loaded(), 5);
  EXPECT_FALSE(host->ads().showing()) << "the gate showed a video over the first stage";
}

TEST_F(Gates, AContinueLeftOpenIsSettledWhenTheHubLoadsAndTheGateLetsAnUnshownVideoGo) {
  struct Case {
    int reward;
    bool adsReady;
    int inHub;  // "reward" once the hub has run a while
  };
  const Case cases[] = {{prefkeys::kRewardDreams, true, 0}, {prefkeys::kRewardVideo, false, prefkeys::kRewardVideo}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reward);
    teardown();
    build(c.adsReady ? "house" : "never");
    setPref("reward", c.reward);
    hubGate(3.0f);
    run(4.0);
    EXPECT_EQ(pref("reward"), c.inHub);
    EXPECT_FALSE(host->ads().showing());
    carry({7, 0, 0});
    stand(3.0f);
    EXPECT_EQ(loaded(), 5);
    EXPECT_EQ(pref("reward"), 0) << "the new run gets its own continue";
    EXPECT_FALSE(host->ads().showing());
  }
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(Gates, ADamagedSaveAtTheHubGateStillStartsTheRunAndKeepsTheDamagedFile) {
  hubGate(3.0f);
  carry({7, 0, 0});
  run(0.1);
  SaveData::waitForSaves();
  {
    std::FILE* f = std::fopen(SaveData::savePath().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a save", f);
    std::fclose(f);
  }
  stand(3.0f);
  EXPECT_EQ(loaded(), 5) << "play goes on";
  EXPECT_EQ(save().MyItemSlot, (std::array<int, 3>{7, 0, 0})) << "the gate's record replaced the damaged one";
  std::FILE* bad = std::fopen(SaveData::badPath().c_str(), "rb");
  EXPECT_NE(bad, nullptr) << "the damaged file is set aside, not overwritten";
  if (bad) std::fclose(bad);
}

}  // namespace
}  // namespace game::test
