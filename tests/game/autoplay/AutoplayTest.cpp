// The autoplay bot through the real program: a fresh data folder reaches stage 2 on a fixed
// seed, the same seed gives the same summary, a room with no way out is reported as a stuck
// state (exit 3, the place named), and the summary line reads back.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"

#include "game/autoplay/AutoplaySummary.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

struct Played {
  int code = -1;
  std::string out;  // standard output
};

Played autoplay(const std::string& args, std::string dir = "") {
  if (dir.empty()) dir = qb::test::makeTempDir("autoplay");
  const std::string cmd =
      std::string(QB_APP_EXE) + " --headless --autoplay --data-dir " + dir + " " + args + " 2>/dev/null";
  Played r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The last line of the output: the summary.
std::string lastLine(const std::string& out) {
  std::string s = out;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  const size_t nl = s.rfind('\n');
  return nl == std::string::npos ? s : s.substr(nl + 1);
}

TEST(Autoplay, FreshFolderReachesStageTwoAndTheSameSeedPlaysTheSameRun) {
  // Seed 4: the first visit, the guide climb, the hub's starter weapon and gate, stage 1's rooms.
  const Played a = autoplay("--seed 4 --seconds 100");
  ASSERT_EQ(a.code, 0) << a.out;
  const auto s = AutoplaySummary::parse(lastLine(a.out));
  ASSERT_TRUE(s) << a.out;
  EXPECT_GE(s->furthestStage, 2) << a.out;
  EXPECT_GE(s->weaponsTaken, 1) << "the starter weapon";
  EXPECT_EQ(s->stuck, "none");
  EXPECT_EQ(s->errors, 0);
  EXPECT_NEAR(s->seconds, 100.0, 0.05);
  const Played b = autoplay("--seed 4 --seconds 100");
  EXPECT_EQ(lastLine(b.out), lastLine(a.out)) << "the same seed and the same input give the same run";
}

// An asset folder whose scene 1 is the training room emptied of its spawners, lava and signs:
// walls all round, nothing to fight, no gate, no death that would lead home.
std::string closedRoomAssets() {
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  const auto text = qb::assets::readText("scenes/scene1.json");
  EXPECT_TRUE(text);
  nlohmann::json scene = nlohmann::json::parse(text.value_or("{}"));
  nlohmann::json kept = nlohmann::json::array();
  for (const auto& o : scene["objects"]) {
    const std::string t = o.value("template", "");
    if (t != "templates/skeleton_spawner.json" && t != "templates/lava.json" && t != "templates/bestiary_sign.json")
      kept.push_back(o);
  }
  scene["objects"] = kept;
  const std::string dir = qb::test::makeTempDir("autoplay-closed-room");
  std::filesystem::create_directories(dir + "/scenes");
  std::ofstream(dir + "/scenes/scene1.json") << scene.dump();
  return dir;
}

TEST(Autoplay, ARoomWithNoWayOutIsAStuckStateNamedByPlace) {
  const Played r = autoplay("--assets " + closedRoomAssets() + " --scene 1 --seed 2 --seconds 200");
  EXPECT_EQ(r.code, 3) << r.out;
  const auto s = AutoplaySummary::parse(lastLine(r.out));
  ASSERT_TRUE(s) << r.out;
  EXPECT_EQ(s->stuck.rfind("scene1/", 0), 0u) << s->stuck;
  EXPECT_GE(s->longestStall, 60);
  EXPECT_LT(s->seconds, 70.0) << "it stops as soon as the stall is found";
}

// A data folder as a returning player leaves it: the first visit done, `weapon` in slot 1, dreams
// in the bank and in the run, and the stored stage.
std::string returningPlayer(int weapon, int bank, int run, int stage) {
  const std::string dir = qb::test::makeTempDir("autoplay-returning");
  MyPlayerData d;
  d.passTutorial(true);
  d.MyItemSlot = {weapon, 0, 0};
  d.numberOfdream(bank);
  d.tempNumberOfDream(run);
  qb::setPersistentDataPath(dir);
  SaveData::SaveState(d);
  SaveData::waitForSaves();
  qb::setPersistentDataPath("");
  qb::Prefs(dir).setInt("stage", stage);
  return dir;
}

MyPlayerData saveIn(const std::string& dir) {
  std::ifstream f(dir + "/quillbarrow.quillbarrow", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const auto d = SaveData::decode(bytes);
  EXPECT_TRUE(d) << "the save after the run reads back strictly";
  return d.value_or(MyPlayerData{});
}

// Weapon 2, a blade.
constexpr int kBlade = 2;

TEST(Autoplay, DyingWithFiftyDreamsTakesTheContinueAndPaysForIt) {
  // The boss's hall with a weak blade and 60 dreams in the run: the bot falls, taps the dreams
  // button, is revived in the hall with 10, falls again (a second continue is never offered) and
  // goes home with the 10 banked.
  const std::string dir = returningPlayer(kBlade, 0, 60, 8);
  const Played r = autoplay("--scene 6 --seed 2 --seconds 70", dir);
  ASSERT_EQ(r.code, 0) << r.out;
  const auto s = AutoplaySummary::parse(lastLine(r.out));
  ASSERT_TRUE(s) << r.out;
  EXPECT_EQ(s->furthestStage, 8);
  EXPECT_EQ(s->continues, 1) << r.out;
  EXPECT_EQ(s->deaths, 2) << "revived after the first fall\n" << r.out;
  // Dreams collected after the way home belong to the next run, not to the bank.
  EXPECT_GE(s->dreamsBanked, 60 - 50) << "the continue took 50\n" << r.out;
  EXPECT_LE(s->dreamsBanked, 60 - 50 + s->dreamsCollected) << "the continue took 50\n" << r.out;
}

TEST(Autoplay, WithoutFiftyDreamsTheVideoContinuesTheRunAndIsWatchedAtTheNextFall) {
  // The boss's hall with a weak blade and no dreams: the bot falls, taps the video button and is
  // revived; at the next fall the video owed plays over the way home and the bot closes it.
  const std::string dir = returningPlayer(kBlade, 0, 0, 8);
  const Played r = autoplay("--scene 6 --seed 2 --seconds 70", dir);
  ASSERT_EQ(r.code, 0) << r.out;
  const auto s = AutoplaySummary::parse(lastLine(r.out));
  ASSERT_TRUE(s) << r.out;
  // Home settles the owed video, so a new run in the time left may take a continue of its own.
  EXPECT_GE(s->continues, 1) << r.out;
  EXPECT_GE(s->deaths, 2) << r.out;
  EXPECT_EQ(s->furthestStage, 8);
  std::ifstream log(dir + "/quillbarrow.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("autoplay: continue taken (video)"), std::string::npos) << text;
  EXPECT_NE(text.find("autoplay: video watched and closed"), std::string::npos) << text;
}

TEST(Autoplay, SeedsThatOnceStalledPlayOn) {
  // 172: a dream out of reach under a ledge, slipping in and out of view; 335: an ant beyond a
  // wall, fought bout after bout. Both stopped all progress for 60 s before 142 s.
  for (const char* args : {"--seed 172 --seconds 150", "--seed 335 --seconds 150"}) {
    const Played r = autoplay(args);
    EXPECT_EQ(r.code, 0) << args << "\n" << r.out;
    const auto s = AutoplaySummary::parse(lastLine(r.out));
    ASSERT_TRUE(s) << r.out;
    EXPECT_EQ(s->stuck, "none") << args;
  }
}

TEST(Autoplay, TheHubsCrowSellsAnUpgradeToABotThatCanPay) {
  // A run begins in the hub with a fresh starter weapon; 100 banked dreams pay for its upgrade.
  const std::string dir = returningPlayer(kBlade, 100, 0, 1);
  const Played r = autoplay("--scene 4 --seed 5 --seconds 30", dir);
  ASSERT_EQ(r.code, 0) << r.out;
  const auto s = AutoplaySummary::parse(lastLine(r.out));
  ASSERT_TRUE(s) << r.out;
  EXPECT_EQ(s->upgrades, 1) << r.out;
  const MyPlayerData d = saveIn(dir);
  // Seed 5's starter is weapon 27, whose upgrade is 28 for 40 dreams.
  EXPECT_EQ(d.MyItemSlot[0], 28) << "the upgraded weapon is saved in its slot\n" << r.out;
  EXPECT_EQ(d.numberOfdream(), 100 - 40) << "paid from the bank";
}

// The bot's decisions for a table of seeds and starting places, recorded: a change that is meant
// to leave its play alone (a faster look-up) must give the very same lines. A change of its play
// records the table again, on purpose.
TEST(Autoplay, RecordedSeedsPlayTheRecordedRuns) {
  struct Case {
    const char* what;
    int weapon, bank, run, stage;  // weapon 0: a fresh folder
    const char* args;
    const char* line;
  } cases[] = {
      {"first visit to stage 1", 0, 0, 0, 0, "--seed 4 --seconds 100",
       "seed=4 seconds=100.0 furthest_stage=3 stages_cleared=2 deaths=1 continues=1 kills=10 kills_ant=2 kills_ghost=1 "
       "kills_piranhaplant=2 kills_skeleton=5 dreams_collected=3 dreams_banked=0 weapons_taken=2 upgrades=0 "
       "scene_loads=5 longest_stall=13 errors=0 stuck=none"},
      {"first visit, another seed", 0, 0, 0, 0, "--seed 172 --seconds 120",
       "seed=172 seconds=120.0 furthest_stage=3 stages_cleared=2 deaths=1 continues=1 kills=9 kills_ant=1 "
       "kills_clothskeleton=1 kills_ghost=1 kills_piranhaplant=2 kills_skeleton=4 dreams_collected=1 "
       "dreams_banked=0 weapons_taken=5 upgrades=0 scene_loads=5 longest_stall=8 errors=0 stuck=none"},
      {"stage 1 with a blade", kBlade, 0, 0, 1, "--scene 5 --seed 9 --seconds 90",
       "seed=9 seconds=90.0 furthest_stage=3 stages_cleared=0 deaths=2 continues=1 kills=9 kills_ant=2 "
       "kills_greenguy=2 kills_piranhaplant=3 kills_skeleton=2 dreams_collected=10 dreams_banked=10 "
       "weapons_taken=1 upgrades=0 scene_loads=2 longest_stall=6 errors=0 stuck=none"},
      {"stage 4 with dreams in the run", kBlade, 0, 30, 4, "--scene 5 --seed 21 --seconds 90",
       "seed=21 seconds=90.0 furthest_stage=4 stages_cleared=0 deaths=2 continues=1 kills=6 kills_ghost=1 "
       "kills_greenguy=1 kills_skeleton=3 kills_witch=1 dreams_collected=22 dreams_banked=45 "
       "weapons_taken=2 upgrades=1 scene_loads=3 longest_stall=21 errors=0 stuck=none"},
      {"stage 7", kBlade, 0, 0, 7, "--scene 5 --seed 3 --seconds 90",
       "seed=3 seconds=90.0 furthest_stage=7 stages_cleared=0 deaths=2 continues=1 kills=10 "
       "kills_clothskeleton=3 kills_skeleton=6 kills_witch=1 dreams_collected=0 dreams_banked=0 "
       "weapons_taken=2 upgrades=0 scene_loads=3 longest_stall=8 errors=0 stuck=none"},
      {"the boss with a continue", kBlade, 0, 60, 8, "--scene 6 --seed 2 --seconds 60",
       "seed=2 seconds=60.0 furthest_stage=8 stages_cleared=0 deaths=2 continues=1 kills=0 dreams_collected=0 "
       "dreams_banked=0 weapons_taken=0 upgrades=0 scene_loads=1 longest_stall=14 errors=0 stuck=none"},
      {"the hub's crow", kBlade, 100, 0, 1, "--scene 4 --seed 5 --seconds 30",
       "seed=5 seconds=30.0 furthest_stage=1 stages_cleared=0 deaths=0 continues=0 kills=0 dreams_collected=5 "
       "dreams_banked=0 weapons_taken=1 upgrades=1 scene_loads=2 longest_stall=7 errors=0 stuck=none"},
  };
  for (const Case& c : cases) {
    const std::string dir = c.weapon ? returningPlayer(c.weapon, c.bank, c.run, c.stage) : "";
    const Played r = autoplay(c.args, dir);
    EXPECT_EQ(lastLine(r.out), c.line) << c.what << " (" << c.args << ")";
  }
}

TEST(AutoplaySummaryLine, ReadsBackWhatItWrites) {
  AutoplaySummary s;
  s.seed = 18446744073709551615ull;
  s.seconds = 123.4;
  s.furthestStage = 8;
  s.stagesCleared = 7;
  s.deaths = 2;
  s.continues = 1;
  s.kills = {{"skeleton", 5}, {"witch", 1}};
  s.dreamsCollected = 90;
  s.dreamsBanked = 40;
  s.weaponsTaken = 3;
  s.upgrades = 1;
  s.sceneLoads = 12;
  s.longestStall = 14;
  s.errors = 0;
  s.stuck = "scene5/stage3/room1,-2/at4.0,-7.5";
  const std::string line = s.format();
  EXPECT_NE(line.find(" kills=6 kills_skeleton=5 kills_witch=1 "), std::string::npos) << line;
  const auto back = AutoplaySummary::parse(line + "\n");
  ASSERT_TRUE(back) << line;
  EXPECT_EQ(*back, s);
}

TEST(AutoplaySummaryLine, RefusesDamagedLines) {
  const std::string good = AutoplaySummary{}.format();
  struct Case {
    const char* what;
    std::string line;
  } cases[] = {
      {"empty", ""},
      {"a key missing", good.substr(0, good.find(" errors="))},
      {"a word without =", good + " stray"},
      {"a key twice", good + " deaths=1"},
      {"a number that is not one", "seed=x" + good.substr(good.find(' '))},
      {"kills not the sum of its kinds", good + " kills_ant=2"},
  };
  for (const auto& c : cases) EXPECT_FALSE(AutoplaySummary::parse(c.line)) << c.what << ": " << c.line;
}

}  // namespace
}  // namespace game::test
