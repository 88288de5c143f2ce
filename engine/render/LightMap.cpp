#include "engine/render/LightMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/Canvas.h"
#include "engine/render/PixelMath.h"

namespace qb {

void LightMap::reset(int canvasW, int canvasH, int cell, const Vec3& rgb) {
  cell_ = std::max(1, cell);
  cw_ = (canvasW + cell_ - 1) / cell_;
  ch_ = (canvasH + cell_ - 1) / cell_;
  const size_t n = static_cast<size_t>(cw_) * static_cast<size_t>(ch_);
  r_.assign(n, rgb.x);
  g_.assign(n, rgb.y);
  b_.assign(n, rgb.z);
}

void LightMap::fill(const Vec3& rgb) {
  std::fill(r_.begin(), r_.end(), rgb.x);
  std::fill(g_.begin(), g_.end(), rgb.y);
  std::fill(b_.begin(), b_.end(), rgb.z);
}

namespace {

// One row of blocks of a point light: Light2D::falloffCurve at each block centre, without
// branches so that several blocks are worked at once (the same operations, so the same sums).
QB_WIDE_LOOP void addPointRow(float* __restrict r, float* __restrict g, float* __restrict b, int cx0, int cx1, float cs, float cxPx,
                 float dy, float inner, float outer, const Vec3& rgb) {
  const float r2 = outer * outer, span = outer - inner, lr = rgb.x, lg = rgb.y, lb = rgb.z;
  for (int cx = cx0; cx <= cx1; ++cx) {
    const float dx = (static_cast<float>(cx) + 0.5f) * cs - cxPx;
    const float d2 = dx * dx + dy * dy;
    const float d = std::sqrt(d2);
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

// Lit layer pixels over scene pixels along a row, with the light of every pixel given as 8.8
// fixed point. Branch-free for the same reason.
QB_WIDE_LOOP void composeRow(std::uint32_t* __restrict d, std::uint32_t* __restrict s, const std::uint32_t* __restrict fr,
                const std::uint32_t* __restrict fg, const std::uint32_t* __restrict fb, int n) {
  for (int i = 0; i < n; ++i) {
    const std::uint32_t p = s[i], D = d[i];
    const std::uint32_t inv = 255u - (p >> 24);  // an opaque pixel hides the scene: mul255(x, 0) is 0
    const std::uint32_t r = ((((p >> 16) & 255u) * fr[i] + 128u) >> 8) + mul255((D >> 16) & 255u, inv);
    const std::uint32_t g = ((((p >> 8) & 255u) * fg[i] + 128u) >> 8) + mul255((D >> 8) & 255u, inv);
    const std::uint32_t b = (((p & 255u) * fb[i] + 128u) >> 8) + mul255(D & 255u, inv);
    const std::uint32_t lit = 0xFF000000u | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
    d[i] = p ? lit : D;
    s[i] = 0u;
  }
}

// The light of every pixel along a row as 8.8 fixed point, from the blocks it lies in.
QB_WIDE_LOOP void lightRow(std::uint32_t* __restrict fr, std::uint32_t* __restrict fg, std::uint32_t* __restrict fb,
                           const float* __restrict r, const float* __restrict g, const float* __restrict b,
                           const int* __restrict block, int n) {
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

}  // namespace

void LightMap::addPoint(Vec2 c, float innerPx, float radiusPx, const Vec3& rgb) {
  if (!(radiusPx > 0.0f) || !std::isfinite(c.x) || !std::isfinite(c.y)) return;
  const float cs = static_cast<float>(cell_);
  const int cx0 = std::max(0, static_cast<int>(std::floor((c.x - radiusPx) / cs)));
  const int cx1 = std::min(cw_ - 1, static_cast<int>(std::floor((c.x + radiusPx) / cs)));
  const int cy0 = std::max(0, static_cast<int>(std::floor((c.y - radiusPx) / cs)));
  const int cy1 = std::min(ch_ - 1, static_cast<int>(std::floor((c.y + radiusPx) / cs)));
  for (int cy = cy0; cy <= cy1; ++cy) {
    const float dy = (static_cast<float>(cy) + 0.5f) * cs - c.y;
    const size_t row = static_cast<size_t>(cy) * static_cast<size_t>(cw_);
    addPointRow(&r_[row], &g_[row], &b_[row], cx0, cx1, cs, c.x, dy, innerPx, radiusPx, rgb);
  }
}

void LightMap::composeOver(Canvas& scene, Canvas& layer, const PixelRect& a0) const {
  const int w = scene.width();
  const PixelRect a{std::max(0, a0.x0), std::max(0, a0.y0), std::min(w, a0.x1), std::min(scene.height(), a0.y1)};
  if (a.empty()) return;
  // Light as 8.8 fixed point per pixel of the area, worked out once per row of blocks.
  const int n = a.x1 - a.x0;
  thread_local std::vector<std::uint32_t> factors;
  thread_local std::vector<int> block;  // the block of each pixel of the area, counted from its row's start
  factors.resize(static_cast<size_t>(n) * 3u);
  block.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) block[static_cast<size_t>(i)] = (a.x0 + i) / cell_;
  std::uint32_t* fr = factors.data();
  std::uint32_t* fg = fr + n;
  std::uint32_t* fb = fg + n;
  int factorRow = -1;
  for (int y = a.y0; y < a.y1; ++y) {
    const int cy = y / cell_;
    if (cy != factorRow) {
      const size_t row = static_cast<size_t>(cy) * static_cast<size_t>(cw_);
      lightRow(fr, fg, fb, &r_[row], &g_[row], &b_[row], block.data(), n);
      factorRow = cy;
    }
    const size_t off = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(a.x0);
    composeRow(scene.data() + off, layer.data() + off, fr, fg, fb, n);
  }
}

}  // namespace qb
