// A window's frames advance the game in whole target frames: jitter never makes a new frame
// duration, a faster display skips frames, a stall counts a few frames at most, and the game
// clock keeps to real time.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/app/FramePacer.h"

namespace qb {
namespace {

TEST(FrameClock, WholeTargetFramesThatKeepToRealTime) {
  struct Case {
    const char* what;
    int fps;
    std::vector<float> real;  // the real intervals, repeated
    std::set<float> durations;
  };
  const Case cases[] = {
      // Jitter about the display's rate (a display a little slower than 60 skips a frame now
      // and then: the clock keeps to real time).
      {"60 Hz with jitter", 60, {0.0150f, 0.0183f, 0.0171f, 4.0f / 60 - 0.0504f}, {1.0f / 60}},
      {"30 frames a second", 30, {0.0320f, 2.0f / 30 - 0.0320f}, {1.0f / 30}},
      {"a 120 Hz display at 60", 60, {1.0f / 120}, {0.0f, 1.0f / 60}},
      {"a dropped frame now and then", 60, {1.0f / 60, 1.0f / 60, 2.0f / 60}, {1.0f / 60, 2.0f / 60}},
  };
  for (const Case& c : cases) {
    FrameClock clock;
    double real = 0.0, game = 0.0;
    std::set<float> seen;
    for (int i = 0; i < 600; ++i) {
      const float r = c.real[i % c.real.size()];
      const float dt = clock.next(r, c.fps);
      real += r;
      game += dt;
      seen.insert(dt);
    }
    EXPECT_EQ(seen, c.durations) << c.what;
    EXPECT_NEAR(game, real, 1.0 / c.fps) << c.what;
  }
  FrameClock stalled;
  EXPECT_FLOAT_EQ(stalled.next(2.0f, 60), FrameClock::kMaxFrames / 60.0f) << "a stall is not played out";
  EXPECT_FLOAT_EQ(stalled.next(1.0f / 60, 60), 1.0f / 60) << "and not owed afterwards";
}

}  // namespace
}  // namespace qb
