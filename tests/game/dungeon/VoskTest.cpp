// Random picks: the uniform pick, the weighted pick's odds, and the pair lists it refuses.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/dungeon/Vosk.h"

namespace game {
namespace {

// Runs a pick the given number of times and counts each value it returned. Incrementing a missing
// key creates it at 0 first, so the map holds exactly the values drawn and its size shows whether
// a stray one turned up. The tests compare these counts with the expected odds, on fixed seeds so
// that a result repeats.
std::map<int, int> tally(int draws, const std::function<int()>& pick) {
  std::map<int, int> counts;
  for (int n = 0; n < draws; ++n) ++counts[pick()];
  return counts;
}

TEST(VoskTest, UniformPickTakesEveryElementAboutEquallyAndNothingElse) {
  qb::Random rng(11);
  for (int only : {0, -3, 48}) {
    const std::vector<int> one{only};
    EXPECT_EQ(tally(50, [&] { return Vosk::getRandomNumber(one, rng); }), (std::map<int, int>{{only, 50}}));
  }
  const std::vector<int> list{4, 5, 6, 5};
  // Four slots share 8000 draws, 2000 each, and the two slots holding 5 add up to 4000. The
  // tolerances are about five standard deviations wide.
  const auto counts = tally(8000, [&] { return Vosk::getRandomNumber(list, rng); });
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_NEAR(counts.at(4), 2000, 200);
  EXPECT_NEAR(counts.at(5), 4000, 250) << "a value listed twice is picked twice as often";
  EXPECT_NEAR(counts.at(6), 2000, 200);
}

TEST(VoskTest, PicksFollowTheWorldsPlayStreamSoASeedRepeatsThem) {
  qb::World world;
  // Uses the overloads that take no generator, with uniform and weighted picks alternating, so the
  // comparison covers 40 values and the order of both kinds of draw.
  auto draw = [&] {
    std::vector<int> out;
    for (int n = 0; n < 20; ++n) {
      out.push_back(Vosk::getRandomNumber({1, 2, 3, 4, 5, 6, 7}));
      out.push_back(Vosk::getRandomNumberWithRate({1, 5, 2, 5, 3, 5}));
    }
    return out;
  };
  world.seed(99);
  const auto first = draw();
  world.seed(99);
  EXPECT_EQ(draw(), first);
  world.seed(100);
  EXPECT_NE(draw(), first);
}

TEST(VoskTest, WeightedPickFollowsTheWeights) {
  struct Case {
    std::vector<int> pairs;
    std::map<int, double> share;  // expected share of each value
    const char* what;
  };
  const Case cases[] = {
      {{5, 0, 6, 0}, {{0, 1.0}}, "no positive weight yields 0"},
      {{}, {{0, 1.0}}, "an empty list yields 0"},
      {{7, 0, 9, 3}, {{9, 1.0}}, "a weight of 0 never wins"},
      {{1, -5, 2, 4}, {{2, 1.0}}, "a negative weight never wins"},
      {{3, 9, 6, 1}, {{3, 0.9}, {6, 0.1}}, "nine in ten and one in ten"},
      {{4, 1, 8, 2, 4, 1}, {{4, 0.5}, {8, 0.5}}, "a value listed twice gets the sum of its weights"},
      {{1, 60, 2, 40}, {{1, 0.6}, {2, 0.4}}, "weights adding up to exactly 100"},
      {{42, 100}, {{42, 1.0}}, "one pair filling the table"},
  };
  qb::Random rng(5);
  for (const Case& c : cases) {
    const int draws = 20000;
    const auto counts = tally(draws, [&] { return Vosk::getRandomNumberWithRate(c.pairs, rng); });
    // Together with the lookup below this rules out strays: for {7, 0, 9, 3} a single 7 would make
    // two entries where one is expected.
    EXPECT_EQ(counts.size(), c.share.size()) << c.what;
    for (const auto& [value, share] : c.share) {
      const auto it = counts.find(value);
      ASSERT_NE(it, counts.end()) << c.what << ": " << value << " never drawn";
      EXPECT_NEAR(it->second / static_cast<double>(draws), share, 0.015) << c.what << ": value " << value;
    }
  }
}

TEST(VoskTest, RefusedListsAreLoggedAndYieldZero) {
  struct Case {
    std::vector<int> list;
    const char* what;
  };
  // The third list is just one past the total of 100 accepted above. Two INT_MAX weights do not
  // fit an int sum, so the limit has to hold without relying on that sum.
  const Case refused[] = {
      {{3}, "odd length"},
      {{3, 9, 6}, "odd length"},
      {{1, 60, 2, 41}, "weights add up to 101"},
      {{1, 200}, "one weight past the table"},
      {{1, INT_MAX, 2, INT_MAX}, "weights whose sum overflows an int"},
  };
  qb::Random rng(3);
  qb::log::setCapture(true);
  for (const Case& c : refused) {
    // Empties the capture, so an error from the previous list cannot pass for this one's. The log
    // matters because 0 is also the answer to an accepted list without positive weights.
    qb::log::takeCaptured();
    EXPECT_EQ(Vosk::getRandomNumberWithRate(c.list, rng), 0) << c.what;
    const std::string log = qb::log::takeCaptured();
    EXPECT_NE(log.find("[error] Vosk.getRandomNumberWithRate"), std::string::npos) << c.what << ": " << log;
  }
  // The text searched for below is also the start of the weighted pick's message, so leftovers
  // must go first.
  qb::log::takeCaptured();
  EXPECT_EQ(Vosk::getRandomNumber(std::vector<int>{}, rng), 0);
  EXPECT_NE(qb::log::takeCaptured().find("[error] Vosk.getRandomNumber"), std::string::npos);
  qb::log::setCapture(false);
}

}  // namespace
}  // namespace game
