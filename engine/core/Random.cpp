#include "engine/core/Random.h"

#include <utility>

namespace qb {

// SplitMix64: tiny, fast, statistically sound for games, and identical everywhere.
Random::Random(std::uint64_t seed) : s_(seed) {}

void Random::seed(std::uint64_t seed) { s_ = seed; }

std::uint32_t Random::next() {
  std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

int Random::range(int lo, int hi) {
  if (lo > hi) std::swap(lo, hi);
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
  // Rejection keeps every value equally likely.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
  std::uint64_t v;
  do v = next();
  while (v >= limit);
  return static_cast<int>(lo + static_cast<std::int64_t>(v % span));
}

float Random::value() { return static_cast<float>(static_cast<double>(next()) / 4294967295.0); }

float Random::range(float lo, float hi) {
  const float u = value();
  const float r = lo + (hi - lo) * u;
  // Guard the ends against rounding so the closed range holds exactly.
  if (u >= 1.0f) return hi;
  if (lo <= hi) return r < lo ? lo : (r > hi ? hi : r);
  return r > lo ? lo : (r < hi ? hi : r);
}

}  // namespace qb
