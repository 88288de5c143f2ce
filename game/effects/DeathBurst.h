#pragma once
// The character's death burst: four runs of pixels, each run spawning one pixel per pass while
// the count so far is below a fresh random whole number (drawn again before every spawn), so a
// run has between its two ends of pixels and large counts are rarer than with a single draw.
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace game {

/// Spawns one pixel at a point (world units) in a colour (red, green, blue, 0 to 1).
using PixelSpawner = std::function<void(const qb::Vec2& pos, float r, float g, float b)>;

/// One run of a burst: pixels at `pos` while the count is below a fresh draw from lo to hi
/// (both included). Returns how many were spawned.
int burstRun(qb::Random& random, const qb::Vec2& pos, const qb::Color& colour, int lo, int hi,
             const PixelSpawner& spawn);

/// The character's four runs at `pos`: dusk grey 15..19, dusk grey 10..14, skin 5..9, cyan 2..4.
/// Returns the number of pixels spawned.
int burstCharacter(qb::Random& random, const qb::Vec2& pos, const PixelSpawner& spawn);

}  // namespace game
