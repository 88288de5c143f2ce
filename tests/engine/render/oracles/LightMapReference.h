/*
 * Sums light in floats on a coarse grid, one cell per square block of canvas pixels, then
 * multiplies a layer by that light and lays it over a scene. The grid is sized and filled by
 * reset, which must run before cells are read or composed. Point lights add to what is stored, so
 * they accumulate, and brightness is capped only at composing.
 */
#pragma once
// The light map as it stood before its rewrite (every block converted per pixel, every pixel of
// the area composed and cleared), kept frozen: LightMapTest compares the real one with it.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/core/Math.h"

namespace qb::test {

class FrozenLightMap {
 public:
  void reset(int canvasW, int canvasH, int cell, const Vec3& rgb) {
    cell_ = std::max(1, cell);
    // Rounds up so a partial block at the edge gets a cell: 321 pixels in blocks of 4 give 81.
    cw_ = (canvasW + cell_ - 1) / cell_;
    ch_ = (canvasH + cell_ - 1) / cell_;
    const size_t n = static_cast<size_t>(cw_) * static_cast<size_t>(ch_);
    r_.assign(n, rgb.x);
    g_.assign(n, rgb.y);
    b_.assign(n, rgb.z);
  }
  // No range check: cx and cy must lie inside the grid.
  Vec3 at(int cx, int cy) const {
    const size_t i = static_cast<size_t>(cy) * static_cast<size_t>(cw_) + static_cast<size_t>(cx);
    return Vec3(r_[i], g_[i], b_[i]);
  }

  void addPoint(Vec2 c, float innerPx, float radiusPx, const Vec3& rgb) {
    // Written as a negation so a NaN radius is turned away too.
    if (!(radiusPx > 0.0f) || !std::isfinite(c.x) || !std::isfinite(c.y)) return;
    const float cs = static_cast<float>(cell_);
    const int cx0 = std::max(0, static_cast<int>(std::floor((c.x - radiusPx) / cs)));
    // The box may take in blocks out of reach: centre 10, radius 6 and cell 4 give blocks 1 to 4,
    // yet block 4 has its centre 8 away and gains nothing.
    const int cx1 = std::min(cw_ - 1, static_cast<int>(std::floor((c.x + radiusPx) / cs)));
    const int cy0 = std::max(0, static_cast<int>(std::floor((c.y - radiusPx) / cs)));
    const int cy1 = std::min(ch_ - 1, static_cast<int>(std::floor((c.y + radiusPx) / cs)));
    for (int cy = cy0; cy <= cy1; ++cy) {
      const float dy = (static_cast<float>(cy) + 0.5f) * cs - c.y;
      const size_t row = static_cast<size_t>(cy) * static_cast<size_t>(cw_);
      addPointRow(&r_[row], &g_[row], &b_[row], cx0, cx1, cs, c.x, dy, innerPx, radiusPx, rgb);
    }
  }

  // Both canvases are indexed with the scene's width, so the layer must match its size. The layer
  // is emptied over the area as it is read.
  void composeOver(Canvas& scene, Canvas& layer, const PixelRect& a0) const {
    const int w = scene.width();
    const PixelRect a{std::max(0, a0.x0), std::max(0, a0.y0), std::min(w, a0.x1), std::min(scene.height(), a0.y1)};
    if (a.empty()) return;
    const int n = a.x1 - a.x0;
    std::vector<std::uint32_t> factors(static_cast<size_t>(n) * 3u);
    std::vector<int> block(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) block[static_cast<size_t>(i)] = (a.x0 + i) / cell_;
    std::uint32_t* fr = factors.data();
    std::uint32_t* fg = fr + n;
    std::uint32_t* fb = fg + n;
    int factorRow = -1;
    for (int y = a.y0; y < a.y1; ++y) {
      const int cy = y / cell_;
      // Rows in the same block row share their factors, so these are rebuilt only when cy changes.
      if (cy != factorRow) {
        const size_t row = static_cast<size_t>(cy) * static_cast<size_t>(cw_);
        lightRow(fr, fg, fb, &r_[row], &g_[row], &b_[row], block.data(), n);
        factorRow = cy;
      }
      const size_t off = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(a.x0);
      composeRow(scene.data() + off, layer.data() + off, fr, fg, fb, n);
    }
  }

 private:
  // x * y / 255 rounded to nearest without a division, for x and y up to 255: 255 and 128 give
  // 128.
  static std::uint32_t mul255(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t t = x * y + 128u;
    return (t + (t >> 8)) >> 8;
  }
  static void addPointRow(float* r, float* g, float* b, int cx0, int cx1, float cs, float cxPx, float dy, float inner,
                          float outer, const Vec3& rgb) {
    const float r2 = outer * outer, span = outer - inner, lr = rgb.x, lg = rgb.y, lb = rgb.z;
    for (int cx = cx0; cx <= cx1; ++cx) {
      const float dx = (static_cast<float>(cx) + 0.5f) * cs - cxPx;
      const float d2 = dx * dx + dy * dy;
      const float d = std::sqrt(d2);
      // Smooth falloff: inner 2, outer 6 and d 4 give s = 0.5 and f = 0.5. When inner equals outer
      // this divides by zero, but the two selects below replace the result.
      const float s = 1.0f - (d - inner) / span;
      float f = s * s * (3.0f - 2.0f * s);
      f = d <= inner ? 1.0f : f;
      f = d < outer ? f : 0.0f;
      const bool in = d2 < r2;
      const float nr = r[cx] + lr * f, ng = g[cx] + lg * f, nb = b[cx] + lb * f;
      const float ar = in ? nr : r[cx], ag = in ? ng : g[cx], ab = in ? nb : b[cx];
      r[cx] = ar;
      g[cx] = ag;
      b[cx] = ab;
    }
  }
  static void composeRow(std::uint32_t* d, std::uint32_t* s, const std::uint32_t* fr, const std::uint32_t* fg,
                         const std::uint32_t* fb, int n) {
    for (int i = 0; i < n; ++i) {
      const std::uint32_t p = s[i], D = d[i];
      const std::uint32_t inv = 255u - (p >> 24);
      // The layer's colour is premultiplied, so only the scene is scaled by inv. A factor of 256
      // leaves a channel unchanged.
      const std::uint32_t r = ((((p >> 16) & 255u) * fr[i] + 128u) >> 8) + mul255((D >> 16) & 255u, inv);
      const std::uint32_t g = ((((p >> 8) & 255u) * fg[i] + 128u) >> 8) + mul255((D >> 8) & 255u, inv);
      const std::uint32_t b = (((p & 255u) * fb[i] + 128u) >> 8) + mul255(D & 255u, inv);
      // Capped after the sum, since strong light can push a channel past 255 and into its
      // neighbour.
      const std::uint32_t lit = 0xFF000000u | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
      // Only a wholly zero pixel keeps the scene; one with colour but zero alpha still adds its
      // light.
      d[i] = p ? lit : D;
      s[i] = 0u;
    }
  }
  static void lightRow(std::uint32_t* fr, std::uint32_t* fg, std::uint32_t* fb, const float* r, const float* g,
                       const float* b, const int* block, int n) {
    // Light to fixed point with 8 fraction bits: 1.0 becomes 256. Negative and NaN light give 0,
    // and the 65535 ceiling keeps the product in composeRow within 32 bits.
    auto fixed = [](float l) {
      const float v = l * 256.0f + 0.5f;
      return !(v > 0.0f) ? 0u : v >= 65535.0f ? 65535u : static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
    };
    for (int i = 0; i < n; ++i) {
      const int c = block[i];
      fr[i] = fixed(r[c]);
      fg[i] = fixed(g[c]);
      fb[i] = fixed(b[c]);
    }
  }

  int cw_ = 0, ch_ = 0, cell_ = 1;
  // One plane per colour, row by row, cw_ * ch_ cells each.
  std::vector<float> r_, g_, b_;
};

}  // namespace qb::test
