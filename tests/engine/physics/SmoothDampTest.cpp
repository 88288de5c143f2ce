// Smooth damp reaches its target without passing it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/SmoothDamp.h"

namespace qb {
namespace {

TEST(SmoothDampTest, ReachesTheTargetWithoutOvershoot) {
  struct Case {
    float from, to, smoothTime, startRate;
  };
  const Case cases[] = {{0.0f, 1.0f, 0.05f, 0.0f},
                        {0.0f, -3.0f, 0.3f, 0.0f},
                        {2.0f, 2.5f, 1.0f, 0.0f},
                        {0.0f, 1.0f, 0.05f, 40.0f},  // a running rate that would carry it past
                        {0.0f, 1.0f, 0.0f, 0.0f}};   // no smoothing time: as fast as it goes
  const float dt = 0.02f;
  for (const Case& c : cases) {
    Vec2 v(c.from, 0.0f), rate(c.startRate, 0.0f);
    const Vec2 target(c.to, 0.0f);
    const float dir = c.to > c.from ? 1.0f : -1.0f;
    float prev = c.from;
    const int steps = static_cast<int>(std::ceil(10.0f * std::max(c.smoothTime, 0.02f) / dt));
    for (int i = 0; i < steps; ++i) {
      v = smoothDamp(v, target, rate, c.smoothTime, dt);
      ASSERT_LE((v.x - c.to) * dir, 0.0f) << "passed the target at step " << i << " (case to " << c.to << ")";
      ASSERT_GE((v.x - prev) * dir, 0.0f) << "moved away at step " << i;
      prev = v.x;
    }
    EXPECT_NEAR(v.x, c.to, 1e-3f * (1.0f + std::abs(c.to)));
  }
}

TEST(SmoothDampTest, OnlyTheAxesThatDifferMoveAndTheRateCarriesOver) {
  // The ground mover steers x toward a target whose y is the current y: y stays exactly.
  Vec3 v(0.0f, -1.25f, 0.0f), rate(0.0f);
  const Vec3 first = smoothDamp(v, Vec3(1.0f, -1.25f, 0.0f), rate, 0.05f, 0.02f);
  EXPECT_EQ(first.y, -1.25f);
  EXPECT_GT(first.x, 0.0f);
  EXPECT_GT(rate.x, 0.0f);
  // Same call from the same state without the rate moves less: the rate is what carries it.
  Vec3 fresh(0.0f);
  const Vec3 second = smoothDamp(first, Vec3(1.0f, -1.25f, 0.0f), rate, 0.05f, 0.02f);
  const Vec3 secondFresh = smoothDamp(first, Vec3(1.0f, -1.25f, 0.0f), fresh, 0.05f, 0.02f);
  EXPECT_GT(second.x - first.x, secondFresh.x - first.x);
  // A speed limit caps the step.
  Vec2 r(0.0f);
  const Vec2 capped = smoothDamp(Vec2(0.0f), Vec2(100.0f, 0.0f), r, 0.5f, 0.02f, 1.0f);
  EXPECT_LE(capped.x, 1.0f * 0.02f + 1e-6f);
}

}  // namespace
}  // namespace qb
