// The run history file: what is written reads back the same, the bounds keep the bests, a damaged
// file is refused with the place named and set aside whole, and the seeds of days and stages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/runs/DailySeed.h"
#include "game/runs/RunHistory.h"
#include "game/runs/RunsCommand.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

RunEntry run(int stage, double seconds, RunEnd end, const std::string& started = "2027-01-05T06:03:09Z") {
  RunEntry e;
  e.started = started;
  e.seed = 42;
  e.furthestStage = stage;
  e.seconds = seconds;
  e.stageSeconds = {{1, seconds}};
  e.kills = {{"ant", 2}, {"skeleton", 3}};
  e.dreamsCollected = 9;
  e.dreamsBanked = 4;
  e.continuesVideo = 1;
  e.upgrades = 1;
  e.weapons = {7, 12, 0};
  e.ended = end;
  return e;
}

RunEntry daily(const std::string& date, int stage, bool scored) {
  RunEntry e = run(stage, 100.0, RunEnd::Death, date + "T10:00:00Z");
  e.daily = true;
  e.date = date;
  e.scored = scored;
  e.seed = dailySeed(date);
  return e;
}

TEST(RunHistory, WhatIsWrittenReadsBackTheSame) {
  RunHistory h;
  h.runs = {run(3, 61.25, RunEnd::Home), daily("2027-01-04", 8, true), run(8, 900.5, RunEnd::Boss)};
  h.runs[1].devKeys = {};
  h.runs.push_back(run(2, 10.0, RunEnd::Quit));
  h.runs.back().devKeys = {"R", "Q"};
  h.dailyAttempts = {{"2027-01-04", 2}};
  h.stash = std::array<int, 3>{5, 0, 9};
  h.open = run(1, 3.0, RunEnd::Quit);
  std::string problem;
  const auto back = RunHistory::decode(h.encode(), &problem);
  ASSERT_TRUE(back) << problem;
  EXPECT_EQ(back->runs, h.runs);
  EXPECT_EQ(back->dailyAttempts, h.dailyAttempts);
  EXPECT_EQ(back->stash, h.stash);
  EXPECT_EQ(back->open, h.open);
}

// The bests: a beaten boss over any stage, then the furthest stage, a faster win; runs with
// development keys never; the scored daily of each day, newest day first.
TEST(RunHistory, BestsLeaveOutDevelopmentKeysAndPractice) {
  RunHistory h;
  h.runs.push_back(run(8, 1000.0, RunEnd::Boss));
  h.runs.push_back(run(8, 800.0, RunEnd::Boss));  // the faster win
  h.runs.push_back(run(8, 500.0, RunEnd::Boss));
  h.runs.back().devKeys = {"R"};  // faster still, with the boss hurt by a key
  h.runs.push_back(run(7, 300.0, RunEnd::Death));
  h.runs.push_back(daily("2027-01-04", 3, true));
  h.runs.push_back(daily("2027-01-04", 6, false));  // practice: further, but no score
  h.runs.push_back(daily("2027-01-05", 2, true));
  ASSERT_NE(h.best(), nullptr);
  EXPECT_EQ(h.best()->seconds, 800.0);
  const auto dailies = h.bestDailies();
  ASSERT_EQ(dailies.size(), 2u);
  EXPECT_EQ(dailies[0]->date, "2027-01-05");
  EXPECT_EQ(dailies[1]->furthestStage, 3);
  EXPECT_EQ(h.last(2)[0]->date, "2027-01-05");
}

TEST(RunHistory, KeepsTheLastRunsAndTheBestOfEachKind) {
  RunHistory h;
  h.add(run(8, 700.0, RunEnd::Boss, "2026-01-01T00:00:00Z"));  // the best run, the oldest
  h.add(daily("2026-01-02", 4, true));                         // that day's scored daily
  for (int i = 0; i < 250; ++i) h.add(run(1, 5.0 + i, RunEnd::Death, "2027-01-05T06:03:09Z"));
  EXPECT_EQ(h.runs.size(), RunHistory::kMaxKept + 2);
  EXPECT_EQ(h.runs[0].ended, RunEnd::Boss);
  EXPECT_EQ(h.runs[1].date, "2026-01-02");
  EXPECT_EQ(h.runs.back().seconds, 254.0) << "the newest run is kept";
  EXPECT_EQ(h.runs[2].seconds, 55.0) << "the 200 newest are kept, older ones go";
  std::string problem;
  EXPECT_TRUE(RunHistory::decode(h.encode(), &problem)) << problem;
}

// A file the game did not write is refused whole, naming what is wrong where.
TEST(RunHistory, StrictReaderNamesTheProblem) {
  RunHistory good;
  good.runs = {run(3, 61.0, RunEnd::Home)};
  const std::string ok = good.encode();
  auto swap = [&](const std::string& from, const std::string& to) {
    std::string s = ok;
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    std::string text;
    const char* says;
  } cases[] = {
      {"not JSON", "{\"version\": 1, \"runs\": [", "not valid JSON"},
      {"another version", swap("\"version\": 1", "\"version\": 7"), "version"},
      {"an unknown field", swap("\"upgrades\"", "\"upgradez\""), "'upgradez' is not a field"},
      {"a stage out of range", swap("\"furthestStage\":3", "\"furthestStage\":9"),
       "run 1.furthestStage: 9 is not 0 to 8"},
      {"negative seconds", swap("\"seconds\":61.0", "\"seconds\":-1"), "run 1.seconds"},
      {"a weapon that is none", swap("[7,12,0]", "[7,49,0]"), "run 1.weapons"},
      {"a bad start time", swap("2027-01-05T06:03:09Z", "2027-02-30T06:03:09Z"), "run 1.started"},
      {"an unknown ending", swap("\"home\"", "\"fled\""), "'fled' is not home, death, boss or quit"},
      {"an unknown key", swap("\"devKeys\":[]", "\"devKeys\":[\"X\"]"), "run 1.devKeys"},
      {"a scored run with keys",
       swap("\"daily\":false,\"devKeys\":[]",
            "\"daily\":true,\"date\":\"2027-01-05\",\"devKeys\":[\"Q\"],\"scored\":true"),
       "never scored"},
      {"a date on a normal run", swap("\"daily\":false", "\"daily\":false,\"date\":\"2027-01-05\""), "no date"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(RunHistory::decode(c.text, &problem)) << c.what;
    EXPECT_NE(problem.find(c.says), std::string::npos) << c.what << ": " << problem;
  }
  // Too many runs for a history the game writes.
  std::string many = "{\"version\": 1, \"dailyAttempts\": {}, \"runs\": [";
  for (std::size_t i = 0; i <= RunHistory::kMaxRuns; ++i) many += (i ? ",{}" : "{}");
  std::string problem;
  EXPECT_FALSE(RunHistory::decode(many + "]}", &problem));
  EXPECT_NE(problem.find("more than 5000"), std::string::npos) << problem;
}

// Damaged: set aside whole as runs.json.bad (an older one replaced), the player told, and the
// next write starts a new file without touching the set-aside one.
TEST(RunHistory, DamagedFileIsSetAsideAndNeverWrittenOver) {
  const std::string dir = qb::test::makeTempDir("runs-damaged");
  const std::string damaged = "{\"version\": 1, \"runs\": [{\"started\": 3}]}";
  std::ofstream(RunHistory::badPath(dir)) << "an older damaged file";
  std::ofstream(RunHistory::path(dir)) << damaged;
  std::string notice;
  bool writable = false;
  RunHistory h = RunHistory::load(dir, &notice, &writable);
  EXPECT_TRUE(h.runs.empty());
  EXPECT_TRUE(writable);
  EXPECT_EQ(notice, "Your run history could not be read; it was set aside as runs.json.bad and a new one begun.");
  EXPECT_EQ(qb::test::slurp(RunHistory::badPath(dir)), damaged);
  EXPECT_FALSE(std::filesystem::exists(RunHistory::path(dir)));
  h.add(run(2, 5.0, RunEnd::Death));
  ASSERT_TRUE(h.save(dir, nullptr));
  EXPECT_EQ(qb::test::slurp(RunHistory::badPath(dir)), damaged);
  std::string problem;
  ASSERT_TRUE(RunHistory::peek(dir, &problem)) << problem;
  EXPECT_EQ(RunHistory::peek(dir, &problem)->runs.size(), 1u);
  // The runs command reads without moving anything: a damaged file stays, exit 1, one line.
  std::ofstream(RunHistory::path(dir)) << "[1, 2";
  EXPECT_FALSE(RunHistory::peek(dir, &problem));
  EXPECT_TRUE(std::filesystem::exists(RunHistory::path(dir)));
  // A folder in the file's place cannot be read as one: set aside too.
  std::filesystem::remove(RunHistory::path(dir));
  std::filesystem::create_directory(RunHistory::path(dir));
  notice.clear();
  RunHistory::load(dir, &notice, &writable);
  EXPECT_FALSE(notice.empty());
  EXPECT_FALSE(std::filesystem::is_directory(RunHistory::path(dir)));
}

TEST(DailySeed, OneSeedADayTheSameOnEveryBuild) {
  EXPECT_EQ(dailySeed("2027-01-05"), dailySeed("2027-01-05"));
  EXPECT_NE(dailySeed("2027-01-05"), dailySeed("2027-01-06"));
  // Pinned: everyone's build must meet the same dungeon on a day.
  EXPECT_EQ(dailySeed("2027-01-05"), 747488404u);
  EXPECT_NE(stageSeed(7, 1), stageSeed(7, 2));
  EXPECT_NE(stageSeed(7, 1), stageSeed(8, 1));
  EXPECT_NE(laterRunSeed(7, 1), laterRunSeed(7, 2));
  EXPECT_EQ(nowUtcStamp().size(), 20u);
  EXPECT_EQ(todayUtc(), nowUtcStamp().substr(0, 10));
}

TEST(RunsCommand, PrintsTheRecords) {
  RunHistory h;
  h.runs = {run(3, 61.0, RunEnd::Home), daily("2027-01-04", 5, true)};
  const std::string text = recordsText(h);
  EXPECT_NE(text.find("best run\n  2027-01-04 10:00  DAILY  STAGE 5  1:40  KILLS 5  FELL  SEED"), std::string::npos)
      << text;
  EXPECT_NE(text.find("last runs\n  2027-01-04"), std::string::npos) << text;
  EXPECT_NE(recordsText(RunHistory()).find("best run\n  none yet"), std::string::npos);
  const std::string json = recordsJson(h);
  EXPECT_EQ(json.rfind("{\"best\": {", 0), 0u) << json;
  EXPECT_NE(json.find("\"dailies\": [{"), std::string::npos);
}

}  // namespace
}  // namespace game::test
