#pragma once
// Small deterministic noise functions (no global state, same on every platform).
#include <cmath>
#include <cstdint>

namespace qb::noise {

/// Mixes integers into a well-spread 32-bit value.
inline std::uint32_t hash(std::uint32_t x, std::uint32_t y = 0, std::uint32_t seed = 0) {
  std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

/// Uniform value in [0, 1) from a hash.
inline float unit(std::uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777216.0f); }

/// 1D gradient noise in about [-1, 1]; 0 at whole numbers, smooth in between.
inline float gradient1(float x, std::uint32_t seed) {
  const float fl = std::floor(x);
  const float f = x - fl;
  const auto i = static_cast<std::uint32_t>(static_cast<std::int32_t>(fl));
  const float g0 = unit(hash(i, 0, seed)) * 2.0f - 1.0f;
  const float g1 = unit(hash(i + 1u, 0, seed)) * 2.0f - 1.0f;
  const float u = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
  return 2.0f * (g0 * f + (g1 * (f - 1.0f) - g0 * f) * u);
}

/// 2D value noise in [0, 1) with cells of `cell` units, smooth between cell corners.
inline float value2(float x, float y, float cell, std::uint32_t seed) {
  const float fx = x / cell, fy = y / cell;
  const float x0 = std::floor(fx), y0 = std::floor(fy);
  const float tx = fx - x0, ty = fy - y0;
  const auto ix = static_cast<std::uint32_t>(static_cast<std::int32_t>(x0));
  const auto iy = static_cast<std::uint32_t>(static_cast<std::int32_t>(y0));
  const float a = unit(hash(ix, iy, seed)), b = unit(hash(ix + 1u, iy, seed));
  const float c = unit(hash(ix, iy + 1u, seed)), d = unit(hash(ix + 1u, iy + 1u, seed));
  const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

}  // namespace qb::noise
