// The daily run and the seed through the real program: two dailies of one day played with the
// same input are the same run (the second marked practice), the next day is another dungeon,
// `dungeon --stage K --daily` shows the stage the daily plays, `--seed` plays a run again, and
// `runs` prints what was kept.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "game/runs/RunHistory.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

struct Played {
  int code = -1;
  std::string out;
};

Played play(const std::string& args) {
  const std::string cmd = std::string(QB_APP_EXE) + " " + args + " 2>&1";
  Played r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string lastLine(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  const size_t nl = s.rfind('\n');
  return nl == std::string::npos ? s : s.substr(nl + 1);
}

RunHistory historyOf(const std::string& dir) {
  std::string problem;
  auto h = RunHistory::peek(dir, &problem);
  EXPECT_TRUE(h) << problem;
  return h ? *h : RunHistory();
}

// The figures of a run, without when it started and whether it was the day's first.
RunEntry figures(RunEntry e) {
  e.started.clear();
  e.scored = false;
  return e;
}

// The bot plays each daily: the same input from the same start.
constexpr const char* kDaily = " --headless --autoplay --seed 3 --seconds 40 --daily --date ";

TEST(DailyRun, OneDayIsOneRunAndTheNextDayAnother) {
  const std::string a = qb::test::makeTempDir("daily-a"), b = qb::test::makeTempDir("daily-b");
  const Played first = play("--data-dir " + a + kDaily + "2027-03-01");
  const Played again = play("--data-dir " + a + kDaily + "2027-03-01");
  const Played elsewhere = play("--data-dir " + b + kDaily + "2027-03-01");
  const Played nextDay = play("--data-dir " + b + kDaily + "2027-03-02");
  ASSERT_EQ(first.code, 0) << first.out;
  EXPECT_EQ(lastLine(again.out), lastLine(first.out));
  EXPECT_EQ(lastLine(elsewhere.out), lastLine(first.out));
  const RunHistory ha = historyOf(a), hb = historyOf(b);
  ASSERT_EQ(ha.runs.size(), 2u);
  ASSERT_EQ(hb.runs.size(), 2u);
  EXPECT_TRUE(ha.runs[0].scored);
  EXPECT_FALSE(ha.runs[1].scored) << "the day's second attempt is practice";
  EXPECT_TRUE(hb.runs[0].scored) << "another player's first attempt of the day";
  EXPECT_EQ(figures(ha.runs[1]), figures(ha.runs[0]));
  EXPECT_EQ(figures(hb.runs[0]), figures(ha.runs[0]));
  EXPECT_GT(ha.runs[0].seconds, 30.0);
  EXPECT_NE(hb.runs[1].seed, ha.runs[0].seed);
  EXPECT_NE(lastLine(nextDay.out), lastLine(first.out));
  EXPECT_EQ(ha.dailyAttempts.at("2027-03-01"), 2);
}

TEST(DailyRun, TheDungeonCommandShowsTheDailyStage) {
  const Played day = play("dungeon --stage 3 --daily --date 2027-03-01");
  const Played same = play("dungeon --stage 3 --daily --date 2027-03-01");
  const Played next = play("dungeon --stage 3 --daily --date 2027-03-02");
  ASSERT_EQ(day.code, 0) << day.out;
  EXPECT_EQ(day.out, same.out);
  EXPECT_NE(day.out, next.out);
  EXPECT_EQ(play("dungeon --stage 3 --daily --date 2027-02-30").code, 2);
  EXPECT_EQ(play("dungeon --stage 3 --daily --seed 4").code, 2);
  EXPECT_EQ(play("--headless --date 2027-03-01").code, 2) << "--date needs --daily";
}

// A run's seed, given back with --seed, plays the run again: the same figures kept.
TEST(DailyRun, TheSeedPlaysTheRunAgain) {
  const std::string a = qb::test::makeTempDir("seed-a"), b = qb::test::makeTempDir("seed-b");
  const Played first = play("--data-dir " + a + " --headless --autoplay --seed 8 --seconds 60");
  ASSERT_EQ(first.code, 0) << first.out;
  const RunHistory ha = historyOf(a);
  ASSERT_FALSE(ha.runs.empty());
  EXPECT_EQ(ha.runs[0].seed, 8u);
  const Played again = play("--data-dir " + b + " --headless --autoplay --seed 8 --seconds 60");
  EXPECT_EQ(lastLine(again.out), lastLine(first.out));
  const RunHistory hb = historyOf(b);
  ASSERT_EQ(hb.runs.size(), ha.runs.size());
  for (std::size_t i = 0; i < ha.runs.size(); ++i) EXPECT_EQ(figures(hb.runs[i]), figures(ha.runs[i]));

  const Played text = play("--data-dir " + a + " runs");
  EXPECT_EQ(text.code, 0);
  EXPECT_NE(text.out.find("SEED 8"), std::string::npos) << text.out;
  EXPECT_EQ(play("--data-dir " + a + " runs --json").out.rfind("{\"best\": ", 0), 0u);
  EXPECT_EQ(play("--data-dir " + a + " runs --bogus").code, 2);
}

}  // namespace
}  // namespace game::test
