// A frozen copy of the rasteriser as it stood before the sprite and tile work of this change
// (upright row copies, turned rows in fixed point): the reference every rewritten path of
// Canvas::draw must match pixel for pixel. Do not "improve" it; it is the old behaviour.
#include "tests/engine/render/oracles/CanvasReference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/render/Atlas.h"
#include "engine/render/Noise.h"
#include "engine/render/PixelMath.h"

namespace qb::test {

namespace {

// Whole numbers above and below x: std::ceil and std::floor without their rounding-mode
// machinery, the same for every value they are used on here (the sign of a zero aside).
inline double ceilOf(double x) {
  if (!(std::fabs(x) < 1e15)) return std::ceil(x);
  const double t = static_cast<double>(static_cast<long long>(x));
  return t < x ? t + 1.0 : t;
}
inline double floorOf(double x) {
  if (!(std::fabs(x) < 1e15)) return std::floor(x);
  const double t = static_cast<double>(static_cast<long long>(x));
  return t > x ? t - 1.0 : t;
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
  if (kmin > static_cast<double>(kLo)) kLo = kmin > 1e9 ? 1000000000 : static_cast<int>(kmin);
  if (kmax < static_cast<double>(kHi)) kHi = kmax < -1e9 ? -1000000000 : static_cast<int>(kmax);
  return kLo <= kHi;
}

// The dissolve pattern: soft blobs with a little per-texel grain, in [0, 1).
inline float dissolveNoise(int u, int v, float cell, std::uint32_t seed) {
  const float blob = noise::value2(static_cast<float>(u) + 0.5f, static_cast<float>(v) + 0.5f, cell, seed);
  const float grain =
      noise::unit(noise::hash(static_cast<std::uint32_t>(u), static_cast<std::uint32_t>(v), seed ^ 0x5bd1e995u));
  return std::min(0.999f, blob * 0.75f + grain * 0.25f);
}

}  // namespace

static bool frozenBounds(const QuadJob& q, PixelRect& out, int w_, int h_) {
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
void copyOpaque(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src, int n) {
  for (int i = 0; i < n; ++i) {
    const std::uint32_t t = src[i];
    dst[i] = (t >> 24) ? t : dst[i];
  }
}

// out[i] = row[cols[i]]: one texel row spread over the pixel columns that show it.
void gatherTexels(std::uint32_t* __restrict out, const std::uint32_t* __restrict row, const int* __restrict cols,
                  int n) {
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
void sampleOpaque16(std::uint32_t* __restrict dst, const std::uint32_t* __restrict tex, int stride, std::int32_t u,
                    std::int32_t v, std::int32_t du, std::int32_t dv, int n, int maxU, int maxV) {
  sampleOpaqueRow<std::int32_t, 16>(dst, tex, stride, u, v, du, dv, n, maxU, maxV);
}
void sampleOpaque32(std::uint32_t* __restrict dst, const std::uint32_t* __restrict tex, int stride, std::int64_t u,
                    std::int64_t v, std::int64_t du, std::int64_t dv, int n, int maxU, int maxV) {
  sampleOpaqueRow<std::int64_t, 32>(dst, tex, stride, u, v, du, dv, n, maxU, maxV);
}

}  // namespace

bool frozenDraw(std::uint32_t* px_, int w_, int h_, const QuadJob& q) {
  if (q.sw <= 0 || q.sh <= 0) return false;
  PixelRect bb;
  if (!frozenBounds(q, bb, w_, h_)) return false;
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
  thread_local std::vector<float> noise;
  if (dissolving) {
    noise.resize(static_cast<size_t>(q.sw) * static_cast<size_t>(q.sh));
    for (int v = 0; v < q.sh; ++v)
      for (int u = 0; u < q.sw; ++u)
        noise[static_cast<size_t>(v * q.sw + u)] = dissolveNoise(u, v, q.noiseCell, q.seed);
  }
  const Shader shade{q, q.fade, std::min(q.edgeWidth, 1.0f - q.fade), dissolving, noise.data()};
  const bool plain = !dissolving && q.r == 255 && q.g == 255 && q.b == 255 && q.a == 255;

  // Texel coordinates at the centre of the bounding box's first pixel.
  const double ox = bb.x0 + 0.5 - q.origin.x, oy = bb.y0 + 0.5 - q.origin.y;
  const double u00 = (ox * q.ay.y - oy * q.ay.x) / det;
  const double v00 = (q.ax.x * oy - q.ax.y * ox) / det;

  if (std::fabs(dvdx) < 1e-12 && std::fabs(dudy) < 1e-12) {
    // Upright (flips and scales only): the columns are the same on every row and each row
    // reads one texel row, so step u in fixed point.
    int kLo = 0, kHi = bb.x1 - bb.x0 - 1, rLo = 0, rHi = bb.y1 - bb.y0 - 1;
    if (!narrowSpan(u00, dudx, 1.0 / dudx, 0.0, sw, kLo, kHi) || !narrowSpan(v00, dvdy, 1.0 / dvdy, 0.0, sh, rLo, rHi))
      return true;
    const auto duFix = static_cast<std::int64_t>(std::llround(dudx * 65536.0));
    const auto uStart = static_cast<std::int64_t>(std::llround((u00 + kLo * dudx) * 65536.0));
    const std::int64_t uLast = uStart + duFix * (kHi - kLo);
    // The ends may fall a hair outside the picture; keep every index inside it.
    const bool safe = (std::min(uStart, uLast) >> 16) >= 0 && (std::max(uStart, uLast) >> 16) <= maxU;
    // The texel column under each pixel column, worked out once for the whole picture. They run
    // one way only (right to left when flipped), so the pixels showing a span of texels are found
    // by bisection.
    const int n = kHi - kLo + 1;
    thread_local std::vector<int> cols;
    thread_local std::vector<std::uint32_t> rowTexels;
    cols.resize(static_cast<size_t>(n));
    std::int64_t uf = uStart;
    for (int k = 0; k < n; ++k, uf += duFix)
      cols[static_cast<size_t>(k)] = std::clamp(static_cast<int>(uf >> 16), 0, maxU);
    const bool ascending = duFix >= 0;
    const int cmin = std::min(cols.front(), cols.back()), cmax = std::max(cols.front(), cols.back());
    // One texel per pixel, left to right: the texel row itself serves as the pixel row.
    const bool direct = safe && duFix == 65536;
    if (!direct) rowTexels.resize(static_cast<size_t>(n));

    // Rows that read the same texel row share its pixels, its ends and its kind.
    int rowIv = -1, lo = 0, hi = -1;
    bool binary = true;  // every texel shown is opaque or clear
    const std::uint32_t* src = nullptr;
    for (int r = rLo; r <= rHi; ++r) {
      const int iv = std::clamp(static_cast<int>(v00 + r * dvdy), 0, maxV);
      if (iv != rowIv) {
        rowIv = iv;
        const std::uint32_t* trow = tex + static_cast<size_t>(iv) * texW;
        // The texels with ink, then the pixels that show them.
        int ua = cmin, ub = cmax;
        while (ua <= ub && !(trow[ua] >> 24)) ++ua;
        while (ub >= ua && !(trow[ub] >> 24)) --ub;
        lo = 0;
        hi = -1;
        if (ua <= ub) {
          std::uint32_t partial = 0;  // alpha + 1 is 1 or 256 only for clear and opaque texels
          for (int u = ua; u <= ub; ++u) partial |= ((trow[u] >> 24) + 1u) & 0xFEu;
          binary = partial == 0;
          const auto first = ascending ? std::lower_bound(cols.begin(), cols.end(), ua)
                                       : std::lower_bound(cols.begin(), cols.end(), ub, std::greater<int>());
          const auto last = ascending ? std::upper_bound(cols.begin(), cols.end(), ub)
                                      : std::upper_bound(cols.begin(), cols.end(), ua, std::greater<int>());
          lo = static_cast<int>(first - cols.begin());
          hi = static_cast<int>(last - cols.begin()) - 1;
        }
        if (lo > hi) continue;
        if (direct) {
          src = trow + cols[0];
        } else {
          gatherTexels(rowTexels.data() + lo, trow, cols.data() + lo, hi - lo + 1);
          src = rowTexels.data();
        }
      }
      if (lo > hi) continue;
      std::uint32_t* dst =
          &px_[static_cast<size_t>(bb.y0 + r) * static_cast<size_t>(w_) + static_cast<size_t>(bb.x0 + kLo)];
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
    return true;
  }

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
  bool binary = plain;
  for (int v = 0; binary && v < q.sh; ++v)
    for (int u = 0; u <= maxU; ++u)
      if ((((tex[static_cast<size_t>(v) * texW + static_cast<size_t>(u)] >> 24) + 1u) & 0xFEu) != 0u) {
        binary = false;
        break;
      }
  const double idudx = 1.0 / dudx, idvdx = 1.0 / dvdx;
  for (int y = bb.y0; y < bb.y1; ++y) {
    const double u0 = u00 + (y - bb.y0) * dudy, v0 = v00 + (y - bb.y0) * dvdy;
    int kLo = 0, kHi = bb.x1 - bb.x0 - 1;
    if (!narrowSpan(u0, dudx, idudx, 0.0, sw, kLo, kHi) || !narrowSpan(v0, dvdx, idvdx, 0.0, sh, kLo, kHi)) continue;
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
  return true;
}

}  // namespace qb::test
