/*
 * Spawns the pixels of a burst through the caller's `spawn`, 32 to 46 for a whole character.
 */
#include "game/effects/DeathBurst.h"

namespace game {

int burstRun(qb::Random& random, const qb::Vec2& pos, const qb::Color& colour, int lo, int hi,
             const PixelSpawner& spawn) {
  int spawned = 0;
  // With lo 2 and hi 4 the first two pixels are certain, the third needs a draw of 3 or 4 (2 in 3)
  // and the fourth a draw of 4 (1 in 3), so four pixels come up 2 times in 9.
  while (spawned < random.range(lo, hi)) {
    spawn(pos, colour.r, colour.g, colour.b);
    ++spawned;
  }
  return spawned;
}

int burstCharacter(qb::Random& random, const qb::Vec2& pos, const PixelSpawner& spawn) {
  struct Run {
    qb::Color colour;
    int lo, hi;
  };
  static const Run kRuns[] = {
      {{0.4f, 0.4f, 0.3f, 1.0f}, 15, 19},
      {{0.4f, 0.4f, 0.3f, 1.0f}, 10, 14},
      {{0.94f, 0.67f, 0.47f, 1.0f}, 5, 9},
      {{0.0f, 1.0f, 1.0f, 1.0f}, 2, 4},
  };
  int total = 0;
  for (const Run& run : kRuns) total += burstRun(random, pos, run.colour, run.lo, run.hi, spawn);
  return total;
}

}  // namespace game
