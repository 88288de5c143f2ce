#include "engine/render/Canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/render/Atlas.h"
#include "engine/render/Noise.h"

#include "engine/render/PixelMath.h"

namespace qb {

namespace {

// Whole numbers above and below x: std::ceil and std::floor without their rounding-mode
// machinery, the same for every value they are used on here (the sign of a zero aside).
// The step is added as a number, not chosen by a branch: which way it goes is as good as random
// from row to row, and a mispredicted branch costs more than the add.
inline double ceilOf(double x) {
  if (!(std::fabs(x) < 1e15)) return std::ceil(x);
  const double t = static_cast<double>(static_cast<long long>(x));
  return t + static_cast<double>(t < x);
}
inline double floorOf(double x) {
  if (!(std::fabs(x) < 1e15)) return std::floor(x);
  const double t = static_cast<double>(static_cast<long long>(x));
  return t - static_cast<double>(t > x);
}

// Narrows [kLo, kHi] to [kmin, kmax] (whole numbers); false when nothing is left.
inline bool narrowTo(double kmin, double kmax, int& kLo, int& kHi) {
  if (kmin > static_cast<double>(kLo)) kLo = kmin > 1e9 ? 1000000000 : static_cast<int>(kmin);
  if (kmax < static_cast<double>(kHi)) kHi = kmax < -1e9 ? -1000000000 : static_cast<int>(kmax);
  return kLo <= kHi;
}

// Narrows [kLo, kHi] to the whole k with lo <= a + k * b < hi. False when nothing is left.
// `ib` is 1 / b: a product stands in for each division unless it falls so near a whole number
// that the two could round apart, so the answer is always the division's.
inline bool narrowSpan(double a, double b, double ib, double lo, double hi, int& kLo, int& kHi) {
  constexpr double eps = 1e-4;
  if (std::fabs(b) < 1e-12) return a >= lo && a < hi;
  auto edge = [&](double num, double off, bool up) {
    const double x = num * ib + off, m = 1e-9 * (1.0 + std::fabs(x));
    // The same whole number for everything within m of x, so for the division's value too.
    if (up) {
      const double e = ceilOf(x - m);
      if (e >= x + m) return e;
    } else {
      const double e = floorOf(x + m);
      if (e <= x - m) return e;
    }
    const double k = num / b + off;
    return up ? ceilOf(k) : floorOf(k);
  };
  double kmin, kmax;
  if (b > 0.0) {
    kmin = edge(lo - a, -eps, true);
    kmax = edge(hi - a, -eps, true) - 1.0;
  } else {
    kmax = edge(lo - a, eps, false);
    kmin = edge(hi - a, eps, false) + 1.0;
  }
  return narrowTo(kmin, kmax, kLo, kHi);
}

// narrowSpan for every row of a turned picture at once, for one of its two texel coordinates:
// a + r * da on row r, b along the row (|b| at least 1e-12). The same sums in the same order, so
// the same numbers; the whole numbers near them come from adding and taking away 1.5 * 2^52
// (exact below 2^51) rather than from conversions, so the loop has no branch and the compiler
// works several rows at once. ok[r] is 0 where a row needs narrowSpan's own slower answer.
QB_WIDE_LOOP void rowSpans(double* __restrict kmin, double* __restrict kmax, double* __restrict ok, int rows, double a0,
                           double da, double b, double ib, double hi) {
  constexpr double eps = 1e-4, lo = 0.0, magic = 6755399441055744.0;  // 1.5 * 2^52
  if (b > 0.0) {
    for (int r = 0; r < rows; ++r) {
      const double a = a0 + static_cast<double>(r) * da;
      const double x1 = (lo - a) * ib + -eps, x2 = (hi - a) * ib + -eps;
      const double m1 = 1e-9 * (1.0 + std::fabs(x1)), m2 = 1e-9 * (1.0 + std::fabs(x2));
      const double y1 = x1 - m1, y2 = x2 - m2;
      const double n1 = (y1 + magic) - magic, n2 = (y2 + magic) - magic;              // nearest whole numbers
      const double e1 = n1 + (n1 < y1 ? 1.0 : 0.0), e2 = n2 + (n2 < y2 ? 1.0 : 0.0);  // ceilings
      kmin[r] = e1;
      kmax[r] = e2 - 1.0;
      ok[r] = std::fabs(y1) < 1e15 && std::fabs(y2) < 1e15 && e1 >= x1 + m1 && e2 >= x2 + m2 ? 1.0 : 0.0;
    }
  } else {
    for (int r = 0; r < rows; ++r) {
      const double a = a0 + static_cast<double>(r) * da;
      const double x1 = (lo - a) * ib + eps, x2 = (hi - a) * ib + eps;
      const double m1 = 1e-9 * (1.0 + std::fabs(x1)), m2 = 1e-9 * (1.0 + std::fabs(x2));
      const double y1 = x1 + m1, y2 = x2 + m2;
      const double n1 = (y1 + magic) - magic, n2 = (y2 + magic) - magic;
      const double e1 = n1 - (n1 > y1 ? 1.0 : 0.0), e2 = n2 - (n2 > y2 ? 1.0 : 0.0);  // floors
      kmax[r] = e1;
      kmin[r] = e2 + 1.0;
      ok[r] = std::fabs(y1) < 1e15 && std::fabs(y2) < 1e15 && e1 <= x1 - m1 && e2 <= x2 - m2 ? 1.0 : 0.0;
    }
  }
}

// The dissolve pattern: soft blobs with a little per-texel grain, in [0, 1).
inline float dissolveNoise(int u, int v, float cell, std::uint32_t seed) {
  const float blob = noise::value2(static_cast<float>(u) + 0.5f, static_cast<float>(v) + 0.5f, cell, seed);
  const float grain =
      noise::unit(noise::hash(static_cast<std::uint32_t>(u), static_cast<std::uint32_t>(v), seed ^ 0x5bd1e995u));
  return std::min(0.999f, blob * 0.75f + grain * 0.25f);
}

// The dissolve pattern of a whole source rectangle, one value per texel. Worked out once per
// sprite and kept for a few sprites at a time: a sprite dissolves over many frames.
const float* dissolvePattern(const QuadJob& q) {
  struct Pattern {
    std::uint32_t seed = 0, cellBits = 0;
    int sw = 0, sh = 0;
    std::vector<float> values;
  };
  thread_local Pattern kept[8];
  thread_local unsigned next = 0;
  std::uint32_t cellBits;
  std::memcpy(&cellBits, &q.noiseCell, sizeof cellBits);
  for (const Pattern& p : kept)
    if (p.sw == q.sw && p.sh == q.sh && p.seed == q.seed && p.cellBits == cellBits && !p.values.empty())
      return p.values.data();
  Pattern& p = kept[next++ % 8u];
  p.seed = q.seed;
  p.cellBits = cellBits;
  p.sw = q.sw;
  p.sh = q.sh;
  p.values.resize(static_cast<size_t>(q.sw) * static_cast<size_t>(q.sh));
  for (int v = 0; v < q.sh; ++v)
    for (int u = 0; u < q.sw; ++u)
      p.values[static_cast<size_t>(v * q.sw + u)] = dissolveNoise(u, v, q.noiseCell, q.seed);
  return p.values.data();
}

}  // namespace

std::shared_ptr<const TexelInk> TexelInk::of(const AtlasImage& img, int sx, int sy, int sw, int sh) {
  static std::atomic<std::uint64_t> lastId{0};
  auto ink = std::make_shared<TexelInk>();
  ink->id = ++lastId;
  ink->image = &img;
  ink->sx = sx;
  ink->sy = sy;
  ink->sw = sw;
  ink->sh = sh;
  ink->rows.resize(static_cast<size_t>(std::max(0, sh)));
  for (int v = 0; v < sh; ++v) {
    const std::uint32_t* row =
        img.pixels.data() + static_cast<size_t>(sy + v) * static_cast<size_t>(img.width) + static_cast<size_t>(sx);
    int a = 0, b = sw - 1;
    while (a <= b && !(row[a] >> 24)) ++a;
    while (b >= a && !(row[b] >> 24)) --b;
    std::uint32_t partial = 0;  // alpha + 1 is 1 or 256 only for clear and opaque texels
    bool opaque = a <= b;
    for (int u = a; u <= b; ++u) {
      partial |= ((row[u] >> 24) + 1u) & 0xFEu;
      opaque = opaque && (row[u] >> 24) == 255u;
    }
    if (a > b) {
      a = sw;
      b = -1;
    }
    ink->rows[static_cast<size_t>(v)] = {static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                                         static_cast<std::uint8_t>(partial == 0), static_cast<std::uint8_t>(opaque)};
    if (partial) ink->allBinary = false;
  }
  return ink;
}

std::uint8_t toByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

void PixelRect::unite(const PixelRect& r) {
  if (r.empty()) return;
  if (empty()) {
    *this = r;
    return;
  }
  x0 = std::min(x0, r.x0);
  y0 = std::min(y0, r.y0);
  x1 = std::max(x1, r.x1);
  y1 = std::max(y1, r.y1);
}

void Canvas::resize(int w, int h) {
  w_ = std::max(1, w);
  h_ = std::max(1, h);
  px_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), 0u);
  dirty_ = PixelRect{};
}

void Canvas::fill(std::uint32_t argb) { std::fill(px_.begin(), px_.end(), argb | 0xFF000000u); }

void Canvas::clear(const PixelRect& r0) {
  PixelRect r{std::max(0, r0.x0), std::max(0, r0.y0), std::min(w_, r0.x1), std::min(h_, r0.y1)};
  if (r.empty()) return;
  for (int y = r.y0; y < r.y1; ++y)
    std::memset(&px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(r.x0)], 0,
                static_cast<size_t>(r.x1 - r.x0) * sizeof(std::uint32_t));
}

bool Canvas::bounds(const QuadJob& q, PixelRect& out) const {
  const Vec2 eu = q.ax * static_cast<float>(q.sw), ev = q.ay * static_cast<float>(q.sh);
  const Vec2 p[4] = {q.origin, q.origin + eu, q.origin + ev, q.origin + eu + ev};
  float minx = p[0].x, maxx = p[0].x, miny = p[0].y, maxy = p[0].y;
  for (int i = 1; i < 4; ++i) {
    minx = std::min(minx, p[i].x);
    maxx = std::max(maxx, p[i].x);
    miny = std::min(miny, p[i].y);
    maxy = std::max(maxy, p[i].y);
  }
  if (!std::isfinite(minx) || !std::isfinite(maxx) || !std::isfinite(miny) || !std::isfinite(maxy)) return false;
  if (maxx <= 0.0f || maxy <= 0.0f || minx >= static_cast<float>(w_) || miny >= static_cast<float>(h_)) return false;
  out.x0 = std::max(0, static_cast<int>(std::floor(minx)));
  out.y0 = std::max(0, static_cast<int>(std::floor(miny)));
  out.x1 = std::min(w_, static_cast<int>(std::ceil(maxx)));
  out.y1 = std::min(h_, static_cast<int>(std::ceil(maxy)));
  return !out.empty();
}

namespace {

// What one source texel does to one canvas pixel (premultiplied "over"), for the slow cases:
// tints, translucency, the dissolve.
struct Shader {
  const QuadJob& q;
  float fade, edge;
  bool dissolving;
  const float* noise;  // dissolve pattern per texel of the source rectangle

  inline void apply(std::uint32_t* dst, std::uint32_t t, int iu, int iv) const {
    const std::uint32_t a = mul255(t >> 24, q.a);
    if (!a) return;
    std::uint32_t r = mul255((t >> 16) & 255u, q.r), g = mul255((t >> 8) & 255u, q.g), b = mul255(t & 255u, q.b);
    if (dissolving) {
      const float n = noise[iv * q.sw + iu];
      if (n >= fade) return;
      if (n >= fade - edge) {
        r = q.er;
        g = q.eg;
        b = q.eb;
      }
    }
    r = mul255(r, a);
    g = mul255(g, a);
    b = mul255(b, a);
    const std::uint32_t inv = 255u - a, d = *dst;
    *dst = ((a + mul255(d >> 24, inv)) << 24) | ((r + mul255((d >> 16) & 255u, inv)) << 16) |
           ((g + mul255((d >> 8) & 255u, inv)) << 8) | (b + mul255(d & 255u, inv));
  }
};

}  // namespace

namespace {

// Copies a row of texels that are each either opaque or clear: the opaque ones land, the clear
// ones leave the pixel as it was. Branch-free, so the compiler can do several pixels at once.
// Rows are short (a sprite is a few dozen pixels wide), so the loops below work in blocks of
// eight and finish with one block that overlaps the last: writing a pixel a second time from the
// same texel changes nothing, and a row costs no one-by-one tail.
template <typename Block>
inline void inBlocks(int n, Block&& block) {
  if (n < 8) {
    for (int i = 0; i < n; ++i) block.one(i);
    return;
  }
  int i = 0;
  for (; i + 8 <= n; i += 8) block.eight(i);
  if (i < n) block.eight(n - 8);
}

struct CopyOpaque {
  std::uint32_t* __restrict dst;
  const std::uint32_t* __restrict src;
  void one(int i) const {
    const std::uint32_t t = src[i];
    dst[i] = (t >> 24) ? t : dst[i];
  }
  void eight(int b) const {
    std::uint32_t* __restrict d = dst + b;
    const std::uint32_t* __restrict s = src + b;
    for (int i = 0; i < 8; ++i) {
      const std::uint32_t t = s[i];
      d[i] = (t >> 24) ? t : d[i];
    }
  }
};

QB_WIDE_LOOP void copyOpaque(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src, int n) {
  inBlocks(n, CopyOpaque{dst, src});
}

// out[i] = row[cols[i]]: one texel row spread over the pixel columns that show it.
QB_WIDE_LOOP void gatherTexels(std::uint32_t* __restrict out, const std::uint32_t* __restrict row,
                               const int* __restrict cols, int n) {
  for (int i = 0; i < n; ++i) out[i] = row[cols[i]];
}

// One row of a turned picture whose texels are each opaque or clear: texel coordinates step in
// fixed point with `Bits` fraction bits, clamped into the picture. No float and no branch per
// pixel, so the compiler gathers several pixels at once.
template <typename Fix, int Bits>
inline void sampleOpaqueRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict tex, int stride, Fix u,
                            Fix v, Fix du, Fix dv, int n, int maxU, int maxV) {
  for (int i = 0; i < n; ++i, u += du, v += dv) {
    const int iu = static_cast<int>(std::clamp<Fix>(u >> Bits, 0, maxU));
    const int iv = static_cast<int>(std::clamp<Fix>(v >> Bits, 0, maxV));
    const std::uint32_t t = tex[iv * stride + iu];
    dst[i] = (t >> 24) ? t : dst[i];
  }
}
QB_WIDE_LOOP void sampleOpaque16(std::uint32_t* __restrict dst, const std::uint32_t* __restrict tex, int stride,
                                 std::int32_t u, std::int32_t v, std::int32_t du, std::int32_t dv, int n, int maxU,
                                 int maxV) {
  sampleOpaqueRow<std::int32_t, 16>(dst, tex, stride, u, v, du, dv, n, maxU, maxV);
}
QB_WIDE_LOOP void sampleOpaque32(std::uint32_t* __restrict dst, const std::uint32_t* __restrict tex, int stride,
                                 std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n, int maxU,
                                 int maxV) {
  sampleOpaqueRow<std::int64_t, 32>(dst, tex, stride, u, v, du, dv, n, maxU, maxV);
}

}  // namespace

namespace {

// Spread rows kept from earlier draws: for one picture (its ink's id), scale and texel phase,
// the texel column of each pixel column and, per texel row once spread, its pixels and ends.
constexpr size_t kKeptSpreadPixels = 4096;  // bigger pictures are spread afresh each time (at most 512 KiB kept)
struct SpreadRows {
  std::uint64_t inkId = 0;
  std::int64_t duFix = 0, uStart = 0;
  int n = 0;
  std::uint32_t epoch = 0;  // bumped whenever the slot takes another picture
  std::vector<int> cols;
  std::vector<std::uint32_t> pixels;  // texel row iv at [iv * n, iv * n + n)
  std::vector<int> lo, hi;            // per texel row, valid where stamp equals epoch
  std::vector<std::uint32_t> stamp;
  std::vector<std::uint8_t> binary;
  bool has(int iv) const { return stamp[static_cast<size_t>(iv)] == epoch; }
};

// The slot for a picture, scale and phase; `fresh` when it held something else.
SpreadRows& spreadRowsFor(std::uint64_t inkId, std::int64_t duFix, std::int64_t uStart, int n, int rows, bool& fresh) {
  thread_local SpreadRows kept[32];
  std::uint64_t h = inkId * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(uStart) * 0xC2B2AE3D27D4EB4Full ^
                    static_cast<std::uint64_t>(duFix) * 0x165667B19E3779F9ull ^ static_cast<std::uint64_t>(n);
  h ^= h >> 29;
  SpreadRows& s = kept[h & 31u];
  fresh = !(s.inkId == inkId && s.duFix == duFix && s.uStart == uStart && s.n == n);
  if (!fresh) return s;
  s.inkId = inkId;
  s.duFix = duFix;
  s.uStart = uStart;
  s.n = n;
  if (++s.epoch == 0) {  // after 2^32 pictures: forget every stamp rather than trust an old one
    std::fill(s.stamp.begin(), s.stamp.end(), 0u);
    s.epoch = 1;
  }
  const size_t need = static_cast<size_t>(rows);
  if (s.stamp.size() < need) {
    s.lo.resize(need);
    s.hi.resize(need);
    s.binary.resize(need);
    s.stamp.resize(need, 0u);
  }
  if (s.pixels.size() < need * static_cast<size_t>(n)) s.pixels.resize(need * static_cast<size_t>(n));
  return s;
}

}  // namespace

bool Canvas::draw(const QuadJob& q) {
  PixelRect bb;
  return bounds(q, bb) && draw(q, bb);
}

// What both drawing paths read of a job: its inverse transform (texels per pixel along x and
// y, in double), its texels, how it is shaded and the texel under the first pixel's centre.
struct Canvas::DrawSetup {
  double det, dudx, dvdx, dudy, dvdy, sw, sh;
  size_t texW;
  const std::uint32_t* tex;  // texel (u, v) of the source rectangle is tex[v * texW + u]
  int maxU, maxV;
  Shader shade;
  const TexelInk* ink;  // the rows' ink, when the job brings it for its own rectangle
  bool plain;           // untinted, opaque and not dissolving
  double u00, v00;
};

bool Canvas::draw(const QuadJob& q, const PixelRect& bb) {
  if (q.sw <= 0 || q.sh <= 0) return false;
  const double det = static_cast<double>(q.ax.x) * q.ay.y - static_cast<double>(q.ax.y) * q.ay.x;
  if (!(std::fabs(det) > 1e-9)) return false;
  const double dudx = q.ay.y / det, dvdx = -q.ax.y / det;
  const double dudy = -q.ay.x / det, dvdy = q.ax.x / det;
  const double sw = q.sw, sh = q.sh;

  static const std::uint32_t kWhite = 0xFFFFFFFFu;
  const size_t texW = q.image ? static_cast<size_t>(q.image->width) : 0;
  const int sx = q.image ? q.sx : 0, sy = q.image ? q.sy : 0;
  // Texel (u, v) of the source rectangle is tex[v * texW + u].
  const std::uint32_t* tex =
      q.image ? q.image->pixels.data() + static_cast<size_t>(sy) * texW + static_cast<size_t>(sx) : &kWhite;
  const int maxU = q.image ? q.sw - 1 : 0, maxV = q.image ? q.sh - 1 : 0;

  const bool dissolving = q.fade < 1.0f;
  if (dissolving && !(q.fade > 0.0f)) return true;  // fully dissolved: nothing to draw, but on screen
  // The pattern once per texel, not once per pixel it covers.
  const Shader shade{q, q.fade, std::min(q.edgeWidth, 1.0f - q.fade), dissolving,
                     dissolving ? dissolvePattern(q) : nullptr};
  // The rows' ink, when the job brings it for its own rectangle.
  const TexelInk* ink = q.ink && q.image && q.ink->image == q.image && q.ink->sx == q.sx && q.ink->sy == q.sy &&
                                q.ink->sw == q.sw && q.ink->sh == q.sh
                            ? q.ink
                            : nullptr;
  const bool plain = !dissolving && q.r == 255 && q.g == 255 && q.b == 255 && q.a == 255;

  // Texel coordinates at the centre of the bounding box's first pixel.
  const double ox = bb.x0 + 0.5 - q.origin.x, oy = bb.y0 + 0.5 - q.origin.y;
  const double u00 = (ox * q.ay.y - oy * q.ay.x) / det;
  const double v00 = (q.ax.x * oy - q.ax.y * ox) / det;

  const DrawSetup d{det, dudx, dvdx, dudy, dvdy, sw, sh, texW, tex, maxU, maxV, shade, ink, plain, u00, v00};
  if (std::fabs(dvdx) < 1e-12 && std::fabs(dudy) < 1e-12) drawUpright(q, bb, d);
  else drawTurned(q, bb, d);
  return true;
}

void Canvas::drawUpright(const QuadJob& q, const PixelRect& bb, const DrawSetup& d) {
  const double dudx = d.dudx, dvdy = d.dvdy, sw = d.sw, sh = d.sh;
  const size_t texW = d.texW;
  const std::uint32_t* tex = d.tex;
  const int maxU = d.maxU, maxV = d.maxV;
  const Shader& shade = d.shade;
  const TexelInk* ink = d.ink;
  const bool plain = d.plain;
  const double u00 = d.u00, v00 = d.v00;
  // Upright (flips and scales only): the columns are the same on every row and each row
  // reads one texel row, so step u in fixed point.
  int kLo = 0, kHi = bb.x1 - bb.x0 - 1, rLo = 0, rHi = bb.y1 - bb.y0 - 1;
  if (!narrowSpan(u00, dudx, 1.0 / dudx, 0.0, sw, kLo, kHi) || !narrowSpan(v00, dvdy, 1.0 / dvdy, 0.0, sh, rLo, rHi))
    return;
  const auto duFix = static_cast<std::int64_t>(std::llround(dudx * 65536.0));
  const auto uStart = static_cast<std::int64_t>(std::llround((u00 + kLo * dudx) * 65536.0));
  const std::int64_t uLast = uStart + duFix * (kHi - kLo);
  // The ends may fall a hair outside the picture; keep every index inside it.
  const bool safe = (std::min(uStart, uLast) >> 16) >= 0 && (std::max(uStart, uLast) >> 16) <= maxU;
  // The texel column under each pixel column, worked out once for the whole picture. They run
  // one way only (right to left when flipped), so the pixels showing a span of texels are found
  // by bisection.
  const int n = kHi - kLo + 1;
  // One texel per pixel, left to right: the texel row itself serves as the pixel row.
  const bool direct = safe && duFix == 65536;
  // A picture drawn again at the same scale and texel phase (the tiles of a wall, a crowd of
  // one monster) shows the same spread rows: keep them with the columns that made them.
  // Only pictures placed on whole pixels at a whole-number scale come back at the same phase.
  const auto whole = [](float x) { return std::fabs(x) < 1e6f && x == static_cast<float>(static_cast<int>(x)); };
  bool fresh = true;
  SpreadRows* kept = !direct && ink && whole(q.ax.x) && whole(q.ay.y) && whole(q.origin.x) && whole(q.origin.y) &&
                             static_cast<size_t>(n) * static_cast<size_t>(q.sh) <= kKeptSpreadPixels
                         ? &spreadRowsFor(ink->id, duFix, uStart, n, q.sh, fresh)
                         : nullptr;
  thread_local std::vector<int> ownCols;
  thread_local std::vector<std::uint32_t> rowTexels;
  std::vector<int>& cols = kept ? kept->cols : ownCols;
  if (fresh) {
    cols.resize(static_cast<size_t>(n));
    std::int64_t uf = uStart;
    for (int k = 0; k < n; ++k, uf += duFix)
      cols[static_cast<size_t>(k)] = std::clamp(static_cast<int>(uf >> 16), 0, maxU);
  }
  const bool ascending = duFix >= 0;
  const int cmin = std::min(cols.front(), cols.back()), cmax = std::max(cols.front(), cols.back());
  if (!direct && !kept) rowTexels.resize(static_cast<size_t>(n));

  // Rows that read the same texel row share its pixels, its ends and its kind.
  int rowIv = -1, lo = 0, hi = -1;
  bool binary = true;  // every texel shown is opaque or clear
  bool solid = false;  // every texel shown is opaque
  const std::uint32_t* src = nullptr;
  for (int r = rLo; r <= rHi; ++r) {
    const int iv = std::clamp(static_cast<int>(v00 + r * dvdy), 0, maxV);
    if (iv != rowIv) {
      rowIv = iv;
      // Ink of a whole row that is opaque throughout is opaque in any part of it.
      solid = ink && ink->rows[static_cast<size_t>(iv)].solid;
      if (kept && kept->has(iv)) {
        lo = kept->lo[static_cast<size_t>(iv)];
        hi = kept->hi[static_cast<size_t>(iv)];
        binary = kept->binary[static_cast<size_t>(iv)] != 0;
        src = kept->pixels.data() + static_cast<size_t>(iv) * static_cast<size_t>(n);
        if (lo > hi) continue;
      } else {
        const std::uint32_t* trow = tex + static_cast<size_t>(iv) * texW;
        // The texels with ink, then the pixels that show them.
        int ua = cmin, ub = cmax;
        const int inkA = ink ? ink->rows[static_cast<size_t>(iv)].first : 0,
                  inkB = ink ? ink->rows[static_cast<size_t>(iv)].last : -1;
        const bool known = ink && (inkA > inkB || (cmin <= inkA && inkB <= cmax));  // all of the row's ink is in view
        if (known) {
          ua = inkA;
          ub = inkB;
        } else {
          while (ua <= ub && !(trow[ua] >> 24)) ++ua;
          while (ub >= ua && !(trow[ub] >> 24)) --ub;
        }
        lo = 0;
        hi = -1;
        if (ua <= ub) {
          if (known) {
            binary = ink->rows[static_cast<size_t>(iv)].binary != 0;
          } else {
            std::uint32_t partial = 0;  // alpha + 1 is 1 or 256 only for clear and opaque texels
            for (int u = ua; u <= ub; ++u) partial |= ((trow[u] >> 24) + 1u) & 0xFEu;
            binary = partial == 0;
          }
          const auto first = ascending ? std::lower_bound(cols.begin(), cols.end(), ua)
                                       : std::lower_bound(cols.begin(), cols.end(), ub, std::greater<int>());
          const auto last = ascending ? std::upper_bound(cols.begin(), cols.end(), ub)
                                      : std::upper_bound(cols.begin(), cols.end(), ua, std::greater<int>());
          lo = static_cast<int>(first - cols.begin());
          hi = static_cast<int>(last - cols.begin()) - 1;
        }
        if (kept) {
          kept->lo[static_cast<size_t>(iv)] = lo;
          kept->hi[static_cast<size_t>(iv)] = hi;
          kept->binary[static_cast<size_t>(iv)] = binary;
          kept->stamp[static_cast<size_t>(iv)] = kept->epoch;
        }
        if (lo > hi) continue;
        if (direct) {
          src = trow + cols[0];
        } else {
          std::uint32_t* spread =
              kept ? kept->pixels.data() + static_cast<size_t>(iv) * static_cast<size_t>(n) : rowTexels.data();
          gatherTexels(spread + lo, trow, cols.data() + lo, hi - lo + 1);
          src = spread;
        }
      }
    }
    if (lo > hi) continue;
    std::uint32_t* dst =
        &px_[static_cast<size_t>(bb.y0 + r) * static_cast<size_t>(w_) + static_cast<size_t>(bb.x0 + kLo)];
    if (plain && solid) {
      std::memcpy(dst + lo, src + lo, static_cast<size_t>(hi - lo + 1) * sizeof(std::uint32_t));
      continue;
    }
    if (plain && binary) {
      copyOpaque(dst + lo, src + lo, hi - lo + 1);
      continue;
    }
    for (int k = lo; k <= hi; ++k) {
      const std::uint32_t t = src[k];
      const std::uint32_t ta = t >> 24;
      if (!ta) continue;
      if (plain && ta == 255u) dst[k] = t;
      else shade.apply(dst + k, t, cols[static_cast<size_t>(k)], iv);
    }
  }
  dirty_.unite(bb);
}

void Canvas::drawTurned(const QuadJob& q, const PixelRect& bb, const DrawSetup& d) {
  const double dudx = d.dudx, dvdx = d.dvdx, dudy = d.dudy, dvdy = d.dvdy, sw = d.sw, sh = d.sh;
  const size_t texW = d.texW;
  const std::uint32_t* tex = d.tex;
  const int maxU = d.maxU, maxV = d.maxV;
  const Shader& shade = d.shade;
  const TexelInk* ink = d.ink;
  const bool plain = d.plain;
  const double u00 = d.u00, v00 = d.v00;
  // Turned: each row's span comes from the exact edge test, and along it u and v step in fixed
  // point from the row's first pixel, mapped from the inverse transform in double. Integer adds
  // carry no rounding from pixel to pixel, so every build reads the same texels, and a pixel's
  // texel is within a hair of the exact one (2^-17 texel per pixel of the row at most).
  const int stride = static_cast<int>(texW);
  // 16 fraction bits in 32-bit lanes while the picture is small enough; 32 in 64-bit otherwise.
  const bool narrow = q.sw <= 16384 && q.sh <= 16384;
  const double one = narrow ? 65536.0 : 4294967296.0;
  const auto fix = [one](double x) { return static_cast<std::int64_t>(floorOf(x * one + 0.5)); };
  const std::int64_t du = fix(dudx), dv = fix(dvdx);
  // A plain picture whose texels are all opaque or clear needs no branch per pixel.
  bool binary = plain && (!ink || ink->allBinary);
  for (int v = 0; binary && !ink && v < q.sh; ++v)
    for (int u = 0; u <= maxU; ++u)
      if ((((tex[static_cast<size_t>(v) * texW + static_cast<size_t>(u)] >> 24) + 1u) & 0xFEu) != 0u) {
        binary = false;
        break;
      }
  const double idudx = 1.0 / dudx, idvdx = 1.0 / dvdx;
  // Every row's span first, several rows at a time; a row they cannot settle asks narrowSpan.
  const int rows = bb.y1 - bb.y0;
  const bool batch = std::fabs(dudx) >= 1e-12 && std::fabs(dvdx) >= 1e-12;
  thread_local std::vector<double> spans;
  double *uMin = nullptr, *uMax = nullptr, *uOk = nullptr, *vMin = nullptr, *vMax = nullptr, *vOk = nullptr;
  if (batch) {
    spans.resize(static_cast<size_t>(rows) * 6u);
    uMin = spans.data();
    uMax = uMin + rows;
    uOk = uMax + rows;
    vMin = uOk + rows;
    vMax = vMin + rows;
    vOk = vMax + rows;
    rowSpans(uMin, uMax, uOk, rows, u00, dudy, dudx, idudx, sw);
    rowSpans(vMin, vMax, vOk, rows, v00, dvdy, dvdx, idvdx, sh);
  }
  for (int y = bb.y0; y < bb.y1; ++y) {
    const int r = y - bb.y0;
    const double u0 = u00 + r * dudy, v0 = v00 + r * dvdy;
    int kLo = 0, kHi = bb.x1 - bb.x0 - 1;
    if (batch && uOk[r] != 0.0 && vOk[r] != 0.0) {
      if (!narrowTo(uMin[r], uMax[r], kLo, kHi) || !narrowTo(vMin[r], vMax[r], kLo, kHi)) continue;
    } else if (!narrowSpan(u0, dudx, idudx, 0.0, sw, kLo, kHi) || !narrowSpan(v0, dvdx, idvdx, 0.0, sh, kLo, kHi)) {
      continue;
    }
    std::uint32_t* dst = &px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(bb.x0 + kLo)];
    const int n = kHi - kLo + 1;
    const std::int64_t uf = fix(u0 + kLo * dudx), vf = fix(v0 + kLo * dvdx);
    if (binary) {
      if (narrow) {
        sampleOpaque16(dst, tex, stride, static_cast<std::int32_t>(uf), static_cast<std::int32_t>(vf),
                       static_cast<std::int32_t>(du), static_cast<std::int32_t>(dv), n, maxU, maxV);
      } else {
        sampleOpaque32(dst, tex, stride, uf, vf, du, dv, n, maxU, maxV);
      }
      continue;
    }
    const int bits = narrow ? 16 : 32;
    std::int64_t u = uf, v = vf;
    for (int k = 0; k < n; ++k, u += du, v += dv) {
      const int iu = static_cast<int>(std::clamp<std::int64_t>(u >> bits, 0, maxU));
      const int iv = static_cast<int>(std::clamp<std::int64_t>(v >> bits, 0, maxV));
      const std::uint32_t t = tex[iv * stride + iu];
      const std::uint32_t ta = t >> 24;
      if (!ta) continue;
      if (plain && ta == 255u) dst[k] = t;
      else shade.apply(dst + k, t, iu, iv);
    }
  }
  dirty_.unite(bb);
}

bool Canvas::drawFlat(const QuadJob& q, std::uint32_t argb, FlatShape shape) {
  if (q.sw <= 0 || q.sh <= 0) return false;
  const double det = static_cast<double>(q.ax.x) * q.ay.y - static_cast<double>(q.ax.y) * q.ay.x;
  if (!(std::fabs(det) > 1e-9)) return false;
  // The ring reaches one texel past every side of the picture.
  const int grow = shape == FlatShape::Outline ? 1 : 0;
  QuadJob g = q;
  g.origin = q.origin - (q.ax + q.ay) * static_cast<float>(grow);
  g.sw = q.sw + 2 * grow;
  g.sh = q.sh + 2 * grow;
  PixelRect bb;
  if (!bounds(g, bb)) return false;
  const std::uint32_t alpha = argb >> 24;
  if (!alpha) return true;
  const size_t texW = q.image ? static_cast<size_t>(q.image->width) : 0;
  // Alpha of texel (u, v) of the source rectangle, 0 outside it; a plain square is all ink.
  auto inkAt = [&](int u, int v) -> std::uint32_t {
    if (u < 0 || v < 0 || u >= q.sw || v >= q.sh) return 0u;
    if (!q.image) return 255u;
    return q.image->pixels[static_cast<size_t>(q.sy + v) * texW + static_cast<size_t>(q.sx + u)] >> 24;
  };
  const std::uint32_t r = mul255((argb >> 16) & 255u, alpha), gc = mul255((argb >> 8) & 255u, alpha),
                      b = mul255(argb & 255u, alpha);
  for (int y = bb.y0; y < bb.y1; ++y) {
    for (int x = bb.x0; x < bb.x1; ++x) {
      // The texel under the pixel's centre, as draw() picks it.
      const double ox = x + 0.5 - g.origin.x, oy = y + 0.5 - g.origin.y;
      const double u = (ox * g.ay.y - oy * g.ay.x) / det, v = (g.ax.x * oy - g.ax.y * ox) / det;
      if (!(u >= 0.0 && v >= 0.0 && u < g.sw && v < g.sh)) continue;
      const int iu = static_cast<int>(u) - grow, iv = static_cast<int>(v) - grow;
      std::uint32_t a = inkAt(iu, iv);
      if (shape == FlatShape::Outline)
        a = !a && (inkAt(iu - 1, iv) || inkAt(iu + 1, iv) || inkAt(iu, iv - 1) || inkAt(iu, iv + 1)) ? 255u : 0u;
      if (!a) continue;
      // Premultiplied "over" with the colour at the texel's coverage.
      const std::uint32_t k = mul255(a, alpha), inv = 255u - k;
      const std::uint32_t sr = a == 255u ? r : mul255(r, a), sg = a == 255u ? gc : mul255(gc, a),
                          sb = a == 255u ? b : mul255(b, a);
      std::uint32_t& d = px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)];
      d = ((k + mul255(d >> 24, inv)) << 24) | ((sr + mul255((d >> 16) & 255u, inv)) << 16) |
          ((sg + mul255((d >> 8) & 255u, inv)) << 8) | (sb + mul255(d & 255u, inv));
    }
  }
  dirty_.unite(bb);
  return true;
}

}  // namespace qb
