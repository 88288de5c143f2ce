// Runs followed through the game's own components on a stand-in stage: a run that ends each way
// (the death after the continue, the home button, the boss beaten) is filed with its figures; a
// run with a development key is marked and scores nothing; a daily puts the carried weapons aside
// and gives them back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Template.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "game/GameRegistration.h"
#include "game/dungeon/StageReport.h"
#include "game/enemies/Ant_AI.h"
#include "game/enemies/boss.h"
#include "game/hud/UI_Inventory.h"
#include "game/hud/UpdateUI.h"
#include "game/player/PlayerInterac.h"
#include "game/runs/DailySeed.h"
#include "game/runs/RecordsScreen.h"
#include "game/runs/RunTracker.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

constexpr int kHub = 4, kDungeon = 5, kBoss = 6;

class RunTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    registerGameComponents(qb::ComponentRegistry::global());
    saveDir = qb::test::makeTempDir("runs-save");
    qb::setPersistentDataPath(saveDir);
    qb::EngineOptions o;
    o.dataDir = qb::test::makeTempDir("runs-data");
    host = std::make_unique<qb::EngineHost>(o);
    ASSERT_TRUE(host->ok()) << host->error();
    world().seed(5);
    // Scene loads land in the title scene's data: the tracker follows build indices.
    world().sceneList().set(std::vector<std::string>(7, "scenes/scene0.json"));
    qb::GameObject& t = world().createObject("RunTracker");
    t.addComponent<RunTracker>().setSessionSeed(1234);
    t.dontDestroyOnLoad();
  }
  void TearDown() override {
    if (host) host->world().clear();
    host.reset();
    SaveData::waitForSaves();
    qb::setPersistentDataPath("");
  }

  /// A stand-in stage of `scene` (5 the dungeon, 6 the boss): the HUD and the character on a floor.
  void stage(int scene, int stageNumber) {
    world().prefs()->setInt("stage", stageNumber);
    world().loadSceneNow(scene);
    add(R"({"template": "templates/audio_manager.json"})");
    add(R"({"template": "templates/item_asset.json"})");
    add(R"({"name": "Floor", "layer": 1, "position": [0, -0.5],
            "components": [{"type": "BoxCollider", "size": [40, 1], "friction": 0.4}]})");
    add(R"({"template": "templates/hud.json"})");
    add(R"({"template": "templates/player.json", "position": [0, 0.225],
            "set": {"Player.joystick": "/HUD/MoveStick", "PlayerInterac.uiInventory": "/HUD",
                    "WeaponPivot:PlayerAttack.joystick": "/HUD/AimStick"}})");
    add(R"({"template": "templates/advertise.json"})");
    run(0.2);
  }
  qb::GameObject* add(const std::string& json) { return world().createFromNode(qb::Json::parse(json), "test scene"); }
  qb::World& world() { return host->world(); }
  RunTracker& tracker() { return *RunTracker::instance.get(); }
  void run(double s) { qb::test::runSeconds(world(), s); }
  bool click(const std::string& path) {
    qb::GameObject* go = world().find(path);
    auto* b = go ? go->getComponent<qb::UiButton>() : nullptr;
    return b && b->click();
  }
  void setDreams(int runDreams, int bank) {
    MyPlayerData d = SaveData::LoadState();
    d.tempNumberOfDream(runDreams);
    d.numberOfdream(bank);
    SaveData::SaveState(d);
  }
  void die() {
    PlayerInterac& v = *PlayerInterac::Instance.get();
    v.Damage(v.heath);
    run(UI_Inventory::kGameOverDelay + 0.1);
  }
  /// An ant beside the character, killed by the character's kind of blow.
  void killAnAnt() {
    qb::GameObject* ant = world().instantiate(*qb::Template::get("templates/ant.json"), qb::Vec3(2.0f, 0.2f, 0.0f));
    ant->getComponent<Ant_AI>()->Damage(1000.0f);
    run(0.1);
  }
  void collectADream() {
    world().instantiate(*qb::Template::get("templates/dream.json"), qb::Vec3(0.0f, 0.3f, 0.0f));
    run(0.5);
  }
  /// The history's newest run.
  const RunEntry& last() {
    EXPECT_FALSE(tracker().history().runs.empty());
    return tracker().history().runs.back();
  }

  std::unique_ptr<qb::EngineHost> host;
  std::string saveDir;
};

TEST_F(RunTrackerTest, ARunThatEndsInTheDeathAfterTheContinueIsFiledWithItsFigures) {
  setDreams(0, 10);
  world().loadSceneNow(kHub);
  stage(kDungeon, 1);  // through the gate: the session's first run takes its seed
  ASSERT_TRUE(tracker().inRun());
  EXPECT_EQ(tracker().current().seed, 1234u);
  killAnAnt();
  collectADream();
  setDreams(60, 10);
  die();
  ASSERT_TRUE(click("HUD/GameOver/Panel/Dreams"));  // the continue for 50 dreams
  run(1.0);
  stage(kDungeon, 2);  // the stage gate
  die();               // the continue is used: home at once
  run(0.1);
  ASSERT_FALSE(tracker().inRun());
  const RunEntry& e = last();
  EXPECT_EQ(e.ended, RunEnd::Death);
  EXPECT_EQ(e.furthestStage, 2);
  ASSERT_EQ(e.stageSeconds.size(), 2u);
  EXPECT_EQ(e.stageSeconds[0].first, 1);
  EXPECT_GT(e.stageSeconds[0].second, 3.0);
  EXPECT_NEAR(e.seconds, e.stageSeconds[0].second + e.stageSeconds[1].second, 1e-6);
  EXPECT_EQ(e.kills, (std::map<std::string, int>{{"ant", 1}}));
  EXPECT_EQ(e.dreamsCollected, 1);
  EXPECT_EQ(e.continuesDreams, 1);
  EXPECT_EQ(e.continuesVideo, 0);
  EXPECT_EQ(e.dreamsBanked, 10) << "the 10 dreams left after the continue went to the bank";
  EXPECT_FALSE(e.daily);
  EXPECT_TRUE(e.devKeys.empty());
  // The file holds what the tracker holds.
  std::string problem;
  const auto onFile = RunHistory::peek(saveDir, &problem);
  ASSERT_TRUE(onFile) << problem;
  ASSERT_EQ(onFile->runs.size(), 1u);
  EXPECT_EQ(onFile->runs[0].ended, RunEnd::Death);
  EXPECT_FALSE(onFile->open) << "a finished run is no longer the open one";
}

TEST_F(RunTrackerTest, TheHomeButtonAndTheBossEndRunsTheirWay) {
  world().loadSceneNow(kHub);
  stage(kDungeon, 3);
  // The dungeon crow sells an upgrade of the weapon carried.
  add(R"({"template": "templates/upgrade_panel.json", "set": {"UpdateUI.isdung": true}})");
  MyPlayerData d = SaveData::LoadState();
  d.MyItemSlot = {1, 0, 0};
  SaveData::SaveState(d);
  UI_Inventory::instance.get()->RefreshUi();
  setDreams(500, 0);
  run(0.2);
  UpdateUI::instance.get()->UpdateAll(0);
  const int upgraded = SaveData::LoadState().MyItemSlot[0];
  ASSERT_NE(upgraded, 1) << "the upgrade was bought";
  UI_Inventory::instance.get()->RefreshUi();
  setDreams(7, 0);
  run(0.2);
  die();
  ASSERT_TRUE(click("HUD/GameOver/Panel/Home"));
  run(0.1);
  EXPECT_EQ(last().ended, RunEnd::Home);
  EXPECT_EQ(last().dreamsBanked, 7);
  EXPECT_EQ(last().upgrades, 1);
  EXPECT_EQ(last().weapons, (std::array<int, 3>{upgraded, 0, 0})) << "the weapons carried at the end";
  EXPECT_EQ(last().seed, 1234u);

  // The next run of the session takes a seed of its own, at the boss.
  world().loadSceneNow(kHub);
  stage(kBoss, 8);
  EXPECT_EQ(tracker().current().seed, laterRunSeed(1234, 1));
  qb::GameObject* b = world().instantiate(*qb::Template::get("templates/boss.json"), qb::Vec3(2.0f, 1.0f, 0.0f));
  run(0.1);
  b->getComponent<boss>()->Damage(100000.0f);
  run(0.1);
  world().loadSceneNow(kHub);
  const RunEntry& e = last();
  EXPECT_EQ(e.ended, RunEnd::Boss);
  EXPECT_EQ(e.furthestStage, 8);
  EXPECT_EQ(e.kills.at("boss"), 1);
  EXPECT_EQ(tracker().history().best()->ended, RunEnd::Boss);
}

// A run cut short by a kill (the app never stopped) is filed as left at the next launch, and the
// weapons a daily put aside come back into the save.
TEST_F(RunTrackerTest, ARunCutShortIsFiledAtTheNextLaunch) {
  world().loadSceneNow(0);
  tracker().startDaily("2027-02-03");
  run(0.05);
  tracker().checkpointSeconds = 1.0f;
  run(2.0);
  ASSERT_TRUE(tracker().inRun());
  // What a kill leaves: the file as last written, the tracker gone without stopping.
  const std::string left = qb::test::slurp(RunHistory::path(saveDir));
  world().clear();
  SaveData::waitForSaves();
  std::ofstream(RunHistory::path(saveDir)) << left;
  MyPlayerData d = SaveData::LoadState();
  d.MyItemSlot = {1, 0, 0};
  SaveData::SaveState(d);
  qb::GameObject& t = world().createObject("RunTracker");
  t.addComponent<RunTracker>();
  ASSERT_EQ(tracker().history().runs.size(), 1u);
  EXPECT_EQ(last().ended, RunEnd::Quit);
  EXPECT_TRUE(last().daily);
  EXPECT_GT(last().seconds, 0.9) << "the figures as of the last checkpoint";
  EXPECT_FALSE(tracker().history().open);
  EXPECT_FALSE(tracker().history().stash);
  EXPECT_EQ(SaveData::LoadState().MyItemSlot, (std::array<int, 3>{1, 0, 0})) << "nothing was carried before";
}

// The game over shows the run's seed under its panel, to be played again with --seed.
TEST_F(RunTrackerTest, TheGameOverShowsTheSeed) {
  world().loadSceneNow(kHub);
  stage(kDungeon, 1);
  die();
  ASSERT_NE(world().find("HUD/GameOver/Panel"), nullptr) << "the panel shows";
  const qb::GameObject* seed = world().find("HUD/GameOver/Seed");
  ASSERT_NE(seed, nullptr);
  EXPECT_EQ(seed->getComponent<qb::UiText>()->text, "SEED 1234");
  if (const char* dir = std::getenv("QB_LOOK_DIR")) {
    world().subsystem<qb::RenderSystem>()->drawNextFrame();
    run(0.02);
    world().subsystem<qb::RenderSystem>()->saveScreenshot(std::string(dir) + "/game_over.png");
  }
}

// A daily: the weapons carried are put aside and come back; the day's first attempt is scored,
// the second practice; a development key marks a run and takes its score.
TEST_F(RunTrackerTest, DailyAttemptsScoreOnceAndDevelopmentKeysScoreNothing) {
  MyPlayerData d = SaveData::LoadState();
  d.MyItemSlot = {12, 30, 0};
  d.numberOfdream(40);
  SaveData::SaveState(d);
  world().loadSceneNow(0);
  tracker().startDaily("2027-02-01");
  EXPECT_EQ(SaveData::LoadState().MyItemSlot, (std::array<int, 3>{dailyStarterWeapon(dailySeed("2027-02-01")), 0, 0}));
  run(0.05);  // the dungeon loads at the frame's end
  ASSERT_TRUE(tracker().inRun());
  EXPECT_TRUE(tracker().current().daily);
  EXPECT_EQ(tracker().current().seed, dailySeed("2027-02-01"));
  world().loadSceneNow(0);  // back to the title mid-run
  EXPECT_EQ(last().ended, RunEnd::Quit);
  EXPECT_TRUE(last().scored);
  EXPECT_EQ(SaveData::LoadState().MyItemSlot, (std::array<int, 3>{12, 30, 0})) << "the carried weapons are back";
  EXPECT_EQ(SaveData::LoadState().numberOfdream(), 40);

  tracker().startDaily("2027-02-01");
  run(0.05);
  world().loadSceneNow(0);
  EXPECT_FALSE(last().scored) << "the second attempt of the day is practice";

  tracker().startDaily("2027-02-02");
  run(0.05);
  auto* input = world().subsystem<qb::InputSystem>();
  ASSERT_NE(input, nullptr);
  input->feed({qb::InputEvent::Kind::KeyDown, "Q", {}});
  run(0.05);
  input->feed({qb::InputEvent::Kind::KeyUp, "Q", {}});
  run(0.05);
  world().loadSceneNow(0);
  EXPECT_EQ(last().devKeys, std::vector<std::string>{"Q"});
  EXPECT_FALSE(last().scored) << "a first attempt with a development key scores nothing";
  EXPECT_EQ(tracker().history().dailyAttempts.at("2027-02-02"), 1) << "and it was the day's attempt";
  for (const RunEntry* b : tracker().history().bestDailies()) EXPECT_NE(b->date, "2027-02-02");
  EXPECT_EQ(SaveData::LoadState().MyItemSlot, (std::array<int, 3>{12, 30, 0}));
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// The stage a daily plays is the one `dungeon --stage K --daily` assembles: each stage starts
// from the day's seed and its number, whatever came before.
std::string roomsOf(const StageLayout& layout) {
  std::string s;
  for (const auto& r : layout.rooms)
    s += std::to_string(r.cell.x) + "," + std::to_string(r.cell.y) + " " + r.map + "\n";
  return s;
}

TEST(DailyStage, TheGamesStageIsTheInspectorsStage) {
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  qb::EngineHost::registerEngineComponents();
  registerGameComponents(qb::ComponentRegistry::global());
  auto host = [](const std::string& tag) {
    qb::setPersistentDataPath(qb::test::makeTempDir(tag));
    qb::EngineOptions o;
    o.headless = true;
    o.dataDir = qb::test::makeTempDir(tag + "-data");
    auto h = std::make_unique<qb::EngineHost>(o);
    h->world().sceneList().load();
    return h;
  };
  std::string played;
  {
    auto game = host("daily-game");
    qb::World& w = game->world();
    qb::GameObject& t = w.createObject("RunTracker");
    t.addComponent<RunTracker>().setSessionSeed(99);
    t.dontDestroyOnLoad();
    w.loadSceneNow(0);
    w.random().next();  // whatever the title drew
    RunTracker::instance.get()->startDaily("2027-03-01");
    qb::test::runFrames(w, 1);
    ASSERT_EQ(w.currentScene(), 5);
    qb::test::runSeconds(w, 5.3);
    played = roomsOf(StageReport::of(w).layout);
    w.clear();
    SaveData::waitForSaves();
  }
  auto inspector = host("daily-inspector");
  const std::string shown = roomsOf(assembleStage(*inspector, 1, stageSeed(dailySeed("2027-03-01"), 1), true).layout);
  inspector->world().clear();
  SaveData::waitForSaves();
  qb::setPersistentDataPath("");
  EXPECT_FALSE(played.empty());
  EXPECT_EQ(played, shown);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// RECORDS lists the kept runs; WATCH shows on a row only when a replay player is set and that
// run's replay file is kept, and hands the row's run to the player.
TEST(RecordsScreenTest, WatchShowsWhereAReplayIsKeptAndPlaysThatRun) {
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  qb::EngineHost::registerEngineComponents();
  registerGameComponents(qb::ComponentRegistry::global());
  const std::string dir = qb::test::makeTempDir("records");
  qb::setPersistentDataPath(dir);
  RunHistory h;
  for (int i = 0; i < 6; ++i) {
    RunEntry e;
    e.started = "2027-01-0" + std::to_string(i + 1) + "T10:00:00Z";
    e.seed = 100 + static_cast<std::uint64_t>(i);
    e.furthestStage = i + 1;
    e.ended = RunEnd::Death;
    h.runs.push_back(e);
  }
  ASSERT_TRUE(h.save(dir, nullptr));
  std::filesystem::create_directories(std::filesystem::path(dir) / "replays");
  std::ofstream(std::filesystem::path(dir) / h.runs[5].replayFile()) << "a replay";
  qb::EngineOptions o;
  o.dataDir = qb::test::makeTempDir("records-data");
  qb::EngineHost host(o);
  host.world().sceneList().load();
  host.world().loadSceneNow(0);
  qb::test::runFrames(host.world(), 2);
  RecordsScreen* screen = host.world().find("RecordsScreen")->getComponent<RecordsScreen>();
  auto watchShown = [&](int row) {
    const qb::GameObject* w = host.world().find("RecordsScreen/Screen/Panel/Row" + std::to_string(row) + "/Watch");
    return w != nullptr;
  };
  screen->Open();
  screen->ShowLast();
  qb::test::runFrames(host.world(), 1);
  ASSERT_EQ(screen->listed().size(), 6u);
  EXPECT_EQ(screen->listed()[0].seed, 105u) << "newest first";
  EXPECT_EQ(screen->pageCount(), 2);
  EXPECT_FALSE(watchShown(1)) << "no replay player: no WATCH";
  std::vector<std::uint64_t> watched;
  RecordsScreen::watch = [&](const RunEntry& e) { watched.push_back(e.seed); };
  screen->ShowLast();
  qb::test::runFrames(host.world(), 1);
  EXPECT_TRUE(watchShown(1));
  EXPECT_FALSE(watchShown(2)) << "that run's replay is not kept";
  host.world().find("RecordsScreen/Screen/Panel/Row1/Watch")->getComponent<qb::UiButton>()->click();
  EXPECT_EQ(watched, std::vector<std::uint64_t>{105});
  screen->NextPage();
  qb::test::runFrames(host.world(), 1);
  EXPECT_FALSE(watchShown(1));
  EXPECT_EQ(host.world().find("RecordsScreen/Screen/Panel/Page")->getComponent<qb::UiText>()->text, "2/2");
  RecordsScreen::watch = nullptr;
  host.world().clear();
  SaveData::waitForSaves();
  qb::setPersistentDataPath("");
}

}  // namespace
}  // namespace game::test
