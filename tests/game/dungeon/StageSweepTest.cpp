// Whole stages through the dungeon scene, as the game assembles them, over many seeds.
#include <chrono>

#include "game/dungeon/StageReport.h"
#include "tests/game/dungeon/DungeonFixture.h"

namespace game::test {
namespace {

TEST_F(DungeonTest, EveryStageOverManySeedsStandsWhole) {
  struct Bounds {
    int stage, lo, hi;  // budget drawn within [lo, hi]
  };
  const Bounds stages[] = {{1, 5, 19}, {2, 30, 40}, {3, 41, 51}, {4, 51, 60}, {5, 51, 60}, {6, 60, 69}, {7, 70, 80}};
  for (const Bounds& b : stages)
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
      const auto t0 = std::chrono::steady_clock::now();
      const StageReport r = assembleStage(host(), b.stage, seed * 7919 + b.stage);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      SCOPED_TRACE(r.text());
      std::printf("stage %d seed %llu: %d rooms standing, %.0f ms\n", b.stage, (unsigned long long)r.seed, r.standing,
                  ms);
      ASSERT_TRUE(r.doorCheckDone);
      EXPECT_GE(r.budget, b.lo);
      EXPECT_LE(r.budget, b.hi);
      EXPECT_EQ(r.overlaps, 0);
      EXPECT_EQ(r.openOpenings, 0);
      EXPECT_EQ(r.unreachable, 0);
      EXPECT_EQ(r.gates.size(), 2u);
      EXPECT_EQ(r.chests.size(), 3u);
      EXPECT_GE(r.clow, 0);
      EXPECT_EQ(r.unsettled, 0);
    }
}

// The rooms built around a witch, a bulb or a plant name their monster; a stage without that kind
// must not hold it anyway.
TEST_F(DungeonTest, NoStageHoldsAMonsterItsWeightsLeaveOut) {
  for (int stage = 1; stage <= 7; ++stage)
    for (std::uint64_t seed = 1; seed <= (stage == 1 ? 24u : 4u); ++seed) {
      const StageReport r = assembleStage(host(), stage, seed * 104729 + static_cast<std::uint64_t>(stage));
      const Dungeon1_Template* gen = Dungeon1_Template::instance.get();
      ASSERT_NE(gen, nullptr);
      const std::vector<int>& w = gen->monsterListRate;
      for (const auto& [kind, count] : r.monsters) {
        ASSERT_GE(kind, 0);
        ASSERT_LT(static_cast<size_t>(kind), w.size());
        EXPECT_GT(w[static_cast<size_t>(kind)], 0)
            << "stage " << stage << " seed " << r.seed << ": " << count << " of monster " << kind;
      }
    }
}

}  // namespace
}  // namespace game::test
