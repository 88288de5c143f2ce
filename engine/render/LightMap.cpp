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
  // Blocks outside the point lights' spans are never read, so the planes need no filling.
  r_.resize(n);
  g_.resize(n);
  b_.resize(n);
  fill(rgb);
}

void LightMap::fill(const Vec3& rgb) {
  ambient_ = rgb;
  lo_.assign(static_cast<size_t>(ch_), cw_);
  hi_.assign(static_cast<size_t>(ch_), -1);
}

Vec3 LightMap::at(int cx, int cy) const {
  if (cx < lo_[static_cast<size_t>(cy)] || cx > hi_[static_cast<size_t>(cy)]) return ambient_;
  const size_t i = static_cast<size_t>(cy) * static_cast<size_t>(cw_) + static_cast<size_t>(cx);
  return Vec3(r_[i], g_[i], b_[i]);
}

namespace {

// One row of blocks of a point light: Light2D::falloffCurve at each block centre, without
// branches so that several blocks are worked at once (the same operations, so the same sums).
QB_WIDE_LOOP void addPointRow(float* __restrict r, float* __restrict g, float* __restrict b, int cx0, int cx1, float cs,
                              float cxPx, float dy, float inner, float outer, const Vec3& rgb) {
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

// A light as the composition multiplies it: 8.8 fixed point, 0 to 255.996.
inline std::uint32_t fixedLight(float l) {
  const float v = l * 256.0f + 0.5f;
  return !(v > 0.0f) ? 0u : v >= 65535.0f ? 65535u : static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
}

// The light along a stretch of pixels: one light for all, or one per pixel.
struct RowLight {
  const std::uint32_t *r = nullptr, *g = nullptr, *b = nullptr;
  std::uint32_t fr = 0, fg = 0, fb = 0;
};

// A lit layer pixel over a scene pixel. An opaque pixel hides the scene (mul255(x, 0) is 0); a
// clear one (all zero) leaves it.
[[gnu::always_inline]] inline std::uint32_t litOver(std::uint32_t p, std::uint32_t D, std::uint32_t fr,
                                                    std::uint32_t fg, std::uint32_t fb) {
  const std::uint32_t inv = 255u - (p >> 24);
  const std::uint32_t r = ((((p >> 16) & 255u) * fr + 128u) >> 8) + mul255((D >> 16) & 255u, inv);
  const std::uint32_t g = ((((p >> 8) & 255u) * fg + 128u) >> 8) + mul255((D >> 8) & 255u, inv);
  const std::uint32_t b = (((p & 255u) * fb + 128u) >> 8) + mul255(D & 255u, inv);
  const std::uint32_t lit = 0xFF000000u | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
  return p ? lit : D;
}

// Composes n pixels and clears them in the layer, branch-free so that several are worked at
// once. Flat: one light for all; OnBackground: the scene under them is `bg`, not read; InPlace:
// the lit pixels are the scene's own (drawn over clear, so nothing to clear after).
template <bool Flat, bool OnBackground, bool InPlace>
[[gnu::always_inline]] inline void composeBody(std::uint32_t* __restrict d, std::uint32_t* __restrict s,
                                               const RowLight& l, std::uint32_t bg, int n) {
  const std::uint32_t* __restrict lr = l.r;
  const std::uint32_t* __restrict lg = l.g;
  const std::uint32_t* __restrict lb = l.b;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t p = InPlace ? d[i] : s[i];
    const std::uint32_t under = OnBackground ? bg : d[i];
    d[i] = Flat ? litOver(p, under, l.fr, l.fg, l.fb) : litOver(p, under, lr[i], lg[i], lb[i]);
    if (!InPlace) s[i] = 0u;
  }
}

using ComposeFn = void (*)(std::uint32_t*, std::uint32_t*, const RowLight&, std::uint32_t, int);

QB_WIDE_LOOP void composeLit(std::uint32_t* d, std::uint32_t* s, const RowLight& l, std::uint32_t bg, int n) {
  composeBody<false, false, false>(d, s, l, bg, n);
}
QB_WIDE_LOOP void composeFlat(std::uint32_t* d, std::uint32_t* s, const RowLight& l, std::uint32_t bg, int n) {
  composeBody<true, false, false>(d, s, l, bg, n);
}
QB_WIDE_LOOP void composeLitInPlace(std::uint32_t* d, std::uint32_t*, const RowLight& l, std::uint32_t bg, int n) {
  composeBody<false, true, true>(d, nullptr, l, bg, n);
}
QB_WIDE_LOOP void composeFlatInPlace(std::uint32_t* d, std::uint32_t*, const RowLight& l, std::uint32_t bg, int n) {
  composeBody<true, true, true>(d, nullptr, l, bg, n);
}

// Sprites leave much of a layer's dirty rectangle clear; it is skipped a chunk of pixels at a
// time (nothing to compose, nothing to clear).
constexpr int kChunk = 32;

// What a chunk of layer pixels holds: nothing at all, only opaque pixels, or anything else.
enum class Chunk { Clear, Opaque, Mixed };

// How many leading pixels of s lie in whole chunks of kind `want` (Opaque counts as Mixed
// unless `opaqueApart`); a last partial chunk counts as a whole one.
QB_WIDE_LOOP int chunkRun(const std::uint32_t* __restrict s, int n, Chunk want, bool opaqueApart) {
  const auto kind = [opaqueApart](std::uint32_t any, std::uint32_t all) {
    return any == 0u ? Chunk::Clear : opaqueApart && (all >> 24) == 255u ? Chunk::Opaque : Chunk::Mixed;
  };
  int i = 0;
  for (; i + kChunk <= n; i += kChunk) {
    std::uint32_t any = 0, all = ~0u;
    for (int k = 0; k < kChunk; ++k) {
      any |= s[i + k];
      all &= s[i + k];
    }
    if (kind(any, all) != want) return i;
  }
  if (i < n) {
    std::uint32_t any = 0, all = ~0u;
    for (int k = i; k < n; ++k) {
      any |= s[k];
      all &= s[k];
    }
    if (kind(any, all) != want) return i;
  }
  return n;
}

// The light of blocks [c0, c1] of a row as 8.8 fixed point, at their block numbers.
QB_WIDE_LOOP void fixedBlocks(std::uint32_t* __restrict fr, std::uint32_t* __restrict fg, std::uint32_t* __restrict fb,
                              const float* __restrict r, const float* __restrict g, const float* __restrict b, int c0,
                              int c1) {
  for (int c = c0; c <= c1; ++c) {
    fr[c] = fixedLight(r[c]);
    fg[c] = fixedLight(g[c]);
    fb[c] = fixedLight(b[c]);
  }
}

// The light of each pixel from the blocks it lies in: blocks c0 .. c0 + n - 1 of `cell` pixels,
// each repeated across its pixels.
template <int Cell>
[[gnu::always_inline]] inline void spreadWhole(std::uint32_t* __restrict fr, std::uint32_t* __restrict fg,
                                               std::uint32_t* __restrict fb, const std::uint32_t* __restrict br,
                                               const std::uint32_t* __restrict bg, const std::uint32_t* __restrict bb,
                                               int n) {
  for (int c = 0; c < n; ++c)
    for (int k = 0; k < Cell; ++k) {
      fr[c * Cell + k] = br[c];
      fg[c * Cell + k] = bg[c];
      fb[c * Cell + k] = bb[c];
    }
}

QB_WIDE_LOOP void spreadBlocks(std::uint32_t* __restrict fr, std::uint32_t* __restrict fg, std::uint32_t* __restrict fb,
                               const std::uint32_t* __restrict br, const std::uint32_t* __restrict bg,
                               const std::uint32_t* __restrict bb, int cell, int n) {
  switch (cell) {
    case 2: spreadWhole<2>(fr, fg, fb, br, bg, bb, n); break;
    case 3: spreadWhole<3>(fr, fg, fb, br, bg, bb, n); break;
    case 4: spreadWhole<4>(fr, fg, fb, br, bg, bb, n); break;
    default:
      for (int c = 0; c < n; ++c)
        for (int k = 0; k < cell; ++k) {
          fr[c * cell + k] = br[c];
          fg[c * cell + k] = bg[c];
          fb[c * cell + k] = bb[c];
        }
  }
}

// Under a light of exactly 1 an opaque layer pixel is the lit pixel: moved to the scene, and
// cleared with a value the compiler cannot see, so that the loop stays one loop.
QB_WIDE_LOOP void moveOpaque(std::uint32_t* __restrict d, std::uint32_t* __restrict s, std::uint32_t clear, int n) {
  for (int i = 0; i < n; ++i) {
    d[i] = s[i];
    s[i] = clear;
  }
}

// A stretch of a row: clear chunks are skipped (or given the background), the rest composed.
// In place, the lit pixels are read from d and s is unused. Under a light of exactly 1, chunks
// of opaque pixels are left alone in place, or moved from the layer.
void composeStretch(std::uint32_t* d, std::uint32_t* s, const RowLight& l, bool flat, const std::uint32_t* background,
                    int n) {
  static volatile std::uint32_t clear = 0u;
  const bool inPlace = background != nullptr;
  const bool keepOpaque = flat && l.fr == 256u && l.fg == 256u && l.fb == 256u;
  const std::uint32_t bg = inPlace ? *background : 0u;
  const std::uint32_t* lit = inPlace ? d : s;
  const ComposeFn run =
      flat ? (inPlace ? composeFlatInPlace : composeFlat) : (inPlace ? composeLitInPlace : composeLit);
  int i = 0;
  while (i < n) {
    int j = i + chunkRun(lit + i, n - i, Chunk::Clear, keepOpaque);
    if (inPlace) std::fill(d + i, d + j, bg);
    i = j;
    if (keepOpaque) {
      j += chunkRun(lit + j, n - j, Chunk::Opaque, true);
      if (!inPlace) moveOpaque(d + i, s + i, clear, j - i);
      i = j;
    }
    j = i + chunkRun(lit + i, n - i, Chunk::Mixed, keepOpaque);
    if (j > i) {
      RowLight at = l;
      if (!flat) {
        at.r += i;
        at.g += i;
        at.b += i;
      }
      run(d + i, inPlace ? nullptr : s + i, at, bg, j - i);
    }
    i = j;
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
  if (cx0 > cx1) return;
  for (int cy = cy0; cy <= cy1; ++cy) {
    const float dy = (static_cast<float>(cy) + 0.5f) * cs - c.y;
    const size_t row = static_cast<size_t>(cy) * static_cast<size_t>(cw_);
    // Widen the row's span to the light's blocks; blocks new to it start at the global light.
    int& lo = lo_[static_cast<size_t>(cy)];
    int& hi = hi_[static_cast<size_t>(cy)];
    auto ambient = [&](int x0, int x1) {
      std::fill(&r_[row] + x0, &r_[row] + x1 + 1, ambient_.x);
      std::fill(&g_[row] + x0, &g_[row] + x1 + 1, ambient_.y);
      std::fill(&b_[row] + x0, &b_[row] + x1 + 1, ambient_.z);
    };
    if (lo > hi) {
      ambient(cx0, cx1);
      lo = cx0;
      hi = cx1;
    } else {
      if (cx0 < lo) ambient(cx0, lo - 1), lo = cx0;
      if (cx1 > hi) ambient(hi + 1, cx1), hi = cx1;
    }
    addPointRow(&r_[row], &g_[row], &b_[row], cx0, cx1, cs, c.x, dy, innerPx, radiusPx, rgb);
  }
}

void LightMap::composeOver(Canvas& scene, Canvas& layer, const PixelRect& area) const {
  compose(scene, &layer, area, nullptr);
}

void LightMap::composeOverBackground(Canvas& canvas, std::uint32_t background, const PixelRect& area) const {
  const std::uint32_t bg = background | 0xFF000000u;
  compose(canvas, nullptr, area, &bg);
}

// A plain store loop: the same stores a memset does, without its string instruction (which
// instruction counters count byte by byte).
QB_WIDE_LOOP static void fillPixels(std::uint32_t* __restrict px, size_t n, std::uint32_t v) {
  for (size_t i = 0; i < n; ++i) px[i] = v;
}

void LightMap::clearForRun(Canvas& canvas) {
  static volatile std::uint32_t clear = 0u;  // not a constant, so the loop stays a loop, not a memset
  fillPixels(canvas.data(), static_cast<size_t>(canvas.width()) * static_cast<size_t>(canvas.height()), clear);
}

// With a background, the scene is its own layer (composed in place); without, layer is given.
void LightMap::compose(Canvas& scene, Canvas* layer, const PixelRect& a0, const std::uint32_t* background) const {
  const int w = scene.width(), h = scene.height();
  const PixelRect a{std::max(0, a0.x0), std::max(0, a0.y0), std::min(w, a0.x1), std::min(h, a0.y1)};
  std::uint32_t* const px = scene.data();
  const auto rowOf = [w](int y) { return static_cast<size_t>(y) * static_cast<size_t>(w); };
  if (a.empty()) {
    if (background) std::fill(px, px + rowOf(h), *background);
    return;
  }
  if (background) {
    std::fill(px, px + rowOf(a.y0), *background);
    std::fill(px + rowOf(a.y1), px + rowOf(h), *background);
  }
  RowLight flat;
  flat.fr = fixedLight(ambient_.x);
  flat.fg = fixedLight(ambient_.y);
  flat.fb = fixedLight(ambient_.z);
  // Where point lights reach, the light of every pixel as 8.8 fixed point, worked out once per
  // row of blocks (each block converted once; a block of one pixel is read as it is).
  const int n = a.x1 - a.x0;
  thread_local std::vector<std::uint32_t> blocks, factors;
  blocks.resize(static_cast<size_t>(cw_) * 3u);
  if (cell_ > 1) factors.resize(static_cast<size_t>(n + 2 * cell_) * 3u);  // whole blocks over the area's ends
  std::uint32_t* br = blocks.data();
  std::uint32_t* bg = br + cw_;
  std::uint32_t* bb = bg + cw_;
  RowLight varied;
  int factorRow = -1, vx0 = 0, vx1 = 0;
  for (int y = a.y0; y < a.y1; ++y) {
    std::uint32_t* d = px + rowOf(y);
    std::uint32_t* s = layer ? layer->data() + rowOf(y) : nullptr;
    if (background) {
      std::fill(d, d + a.x0, *background);
      std::fill(d + a.x1, d + w, *background);
    }
    const int cy = y / cell_;
    if (cy != factorRow) {
      factorRow = cy;
      const int lo = lo_[static_cast<size_t>(cy)], hi = hi_[static_cast<size_t>(cy)];
      vx0 = std::max(a.x0, lo * cell_);
      vx1 = std::min(a.x1, (hi + 1) * cell_);
      if (lo <= hi && vx0 < vx1) {
        const size_t row = static_cast<size_t>(cy) * static_cast<size_t>(cw_);
        const int c0 = vx0 / cell_, c1 = (vx1 - 1) / cell_;
        fixedBlocks(br, bg, bb, &r_[row], &g_[row], &b_[row], c0, c1);
        if (cell_ == 1) {
          varied.r = br + vx0;
          varied.g = bg + vx0;
          varied.b = bb + vx0;
        } else {
          // Spread whole blocks from c0's first pixel on, then start at vx0 within the first.
          const int m = (c1 - c0 + 1) * cell_;
          std::uint32_t* fr = factors.data();
          spreadBlocks(fr, fr + m, fr + 2 * m, br + c0, bg + c0, bb + c0, cell_, c1 - c0 + 1);
          const int skip = vx0 - c0 * cell_;
          varied.r = fr + skip;
          varied.g = fr + m + skip;
          varied.b = fr + 2 * m + skip;
        }
      } else {
        vx0 = vx1 = a.x1;
      }
    }
    const auto at = [s](int x) { return s ? s + x : nullptr; };
    composeStretch(d + a.x0, at(a.x0), flat, true, background, vx0 - a.x0);
    composeStretch(d + vx0, at(vx0), varied, false, background, vx1 - vx0);
    composeStretch(d + vx1, at(vx1), flat, true, background, a.x1 - vx1);
  }
}

}  // namespace qb
