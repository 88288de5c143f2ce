#include "engine/render/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Atlas.h"
#include "engine/render/Light2D.h"
#include "engine/render/Noise.h"

namespace qb {

namespace {

// x * y / 255, rounded, for 0..255 inputs.
inline std::uint32_t mul255(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t t = x * y + 128u;
  return (t + (t >> 8)) >> 8;
}

// Narrows [kLo, kHi] to the whole k with lo <= a + k * b < hi. False when nothing is left.
inline bool narrowSpan(double a, double b, double lo, double hi, int& kLo, int& kHi) {
  constexpr double eps = 1e-4;
  if (std::fabs(b) < 1e-12) return a >= lo && a < hi;
  const double k1 = (lo - a) / b, k2 = (hi - a) / b;
  double kmin, kmax;
  if (b > 0.0) {
    kmin = std::ceil(k1 - eps);
    kmax = std::ceil(k2 - eps) - 1.0;
  } else {
    kmax = std::floor(k1 + eps);
    kmin = std::floor(k2 + eps) + 1.0;
  }
  if (kmin > static_cast<double>(kLo)) kLo = kmin > 1e9 ? 1000000000 : static_cast<int>(kmin);
  if (kmax < static_cast<double>(kHi)) kHi = kmax < -1e9 ? -1000000000 : static_cast<int>(kmax);
  return kLo <= kHi;
}

// The dissolve pattern: soft blobs with a little per-texel grain, in [0, 1).
inline float dissolveNoise(int u, int v, float cell, std::uint32_t seed) {
  const float blob = noise::value2(static_cast<float>(u) + 0.5f, static_cast<float>(v) + 0.5f, cell, seed);
  const float grain = noise::unit(noise::hash(static_cast<std::uint32_t>(u), static_cast<std::uint32_t>(v), seed ^ 0x5bd1e995u));
  return std::min(0.999f, blob * 0.75f + grain * 0.25f);
}

}  // namespace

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

bool Canvas::draw(const QuadJob& q) {
  if (q.sw <= 0 || q.sh <= 0) return false;
  PixelRect bb;
  if (!bounds(q, bb)) return false;
  const double det = static_cast<double>(q.ax.x) * q.ay.y - static_cast<double>(q.ax.y) * q.ay.x;
  if (!(std::fabs(det) > 1e-9)) return false;
  const double dudx = q.ay.y / det, dvdx = -q.ax.y / det;
  const double dudy = -q.ay.x / det, dvdy = q.ax.x / det;
  const double sw = q.sw, sh = q.sh;

  static const std::uint32_t kWhite = 0xFFFFFFFFu;
  const std::uint32_t* tex = q.image ? q.image->pixels.data() : &kWhite;
  const size_t texW = q.image ? static_cast<size_t>(q.image->width) : 0;
  const int sx = q.image ? q.sx : 0, sy = q.image ? q.sy : 0;
  const int maxU = q.image ? q.sw - 1 : 0, maxV = q.image ? q.sh - 1 : 0;

  const bool dissolving = q.fade < 1.0f;
  if (dissolving && !(q.fade > 0.0f)) return true;  // fully dissolved: nothing to draw, but on screen
  // The pattern once per texel, not once per pixel it covers.
  thread_local std::vector<float> noise;
  if (dissolving) {
    noise.resize(static_cast<size_t>(q.sw) * static_cast<size_t>(q.sh));
    for (int v = 0; v < q.sh; ++v)
      for (int u = 0; u < q.sw; ++u) noise[static_cast<size_t>(v * q.sw + u)] = dissolveNoise(u, v, q.noiseCell, q.seed);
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
    if (!narrowSpan(u00, dudx, 0.0, sw, kLo, kHi) || !narrowSpan(v00, dvdy, 0.0, sh, rLo, rHi)) return true;
    const auto duFix = static_cast<std::int64_t>(std::llround(dudx * 65536.0));
    const auto uStart = static_cast<std::int64_t>(std::llround((u00 + kLo * dudx) * 65536.0));
    const std::int64_t uLast = uStart + duFix * (kHi - kLo);
    // The ends may fall a hair outside the picture; keep every index inside it.
    const bool safe = (std::min(uStart, uLast) >> 16) >= 0 && (std::max(uStart, uLast) >> 16) <= maxU;
    for (int r = rLo; r <= rHi; ++r) {
      const int iv = std::clamp(static_cast<int>(v00 + r * dvdy), 0, maxV);
      const std::uint32_t* trow = tex + static_cast<size_t>(sy + iv) * texW + static_cast<size_t>(sx);
      std::uint32_t* dst = &px_[static_cast<size_t>(bb.y0 + r) * static_cast<size_t>(w_) + static_cast<size_t>(bb.x0 + kLo)];
      std::int64_t uf = uStart;
      if (plain && safe) {
        for (int k = kLo; k <= kHi; ++k, ++dst, uf += duFix) {
          const std::uint32_t t = trow[uf >> 16];
          const std::uint32_t ta = t >> 24;
          if (ta == 255u) *dst = t;
          else if (ta) shade.apply(dst, t, static_cast<int>(uf >> 16), iv);
        }
      } else {
        for (int k = kLo; k <= kHi; ++k, ++dst, uf += duFix) {
          const int iu = std::clamp(static_cast<int>(uf >> 16), 0, maxU);
          const std::uint32_t t = trow[iu];
          const std::uint32_t ta = t >> 24;
          if (!ta) continue;
          if (plain && ta == 255u) *dst = t;
          else shade.apply(dst, t, iu, iv);
        }
      }
    }
    dirty_.unite(bb);
    return true;
  }

  for (int y = bb.y0; y < bb.y1; ++y) {
    const double u0 = u00 + (y - bb.y0) * dudy, v0 = v00 + (y - bb.y0) * dvdy;
    int kLo = 0, kHi = bb.x1 - bb.x0 - 1;
    if (!narrowSpan(u0, dudx, 0.0, sw, kLo, kHi) || !narrowSpan(v0, dvdx, 0.0, sh, kLo, kHi)) continue;
    std::uint32_t* dst = &px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(bb.x0 + kLo)];
    float u = static_cast<float>(u0 + kLo * dudx), v = static_cast<float>(v0 + kLo * dvdx);
    const float du = static_cast<float>(dudx), dv = static_cast<float>(dvdx);
    for (int k = kLo; k <= kHi; ++k, ++dst, u += du, v += dv) {
      const int iu = std::clamp(static_cast<int>(u), 0, maxU);
      const int iv = std::clamp(static_cast<int>(v), 0, maxV);
      const std::uint32_t t = tex[static_cast<size_t>(sy + iv) * texW + static_cast<size_t>(sx + iu)];
      const std::uint32_t ta = t >> 24;
      if (!ta) continue;
      if (plain && ta == 255u) *dst = t;
      else shade.apply(dst, t, iu, iv);
    }
  }
  dirty_.unite(bb);
  return true;
}

void LightMap::reset(int canvasW, int canvasH, int cell) {
  cell_ = std::max(1, cell);
  cw_ = (canvasW + cell_ - 1) / cell_;
  ch_ = (canvasH + cell_ - 1) / cell_;
  v_.assign(static_cast<size_t>(cw_) * static_cast<size_t>(ch_), Vec3(0.0f));
}

void LightMap::fill(const Vec3& rgb) { std::fill(v_.begin(), v_.end(), rgb); }

void LightMap::addPoint(Vec2 c, float innerPx, float radiusPx, const Vec3& rgb) {
  if (!(radiusPx > 0.0f) || !std::isfinite(c.x) || !std::isfinite(c.y)) return;
  const float cs = static_cast<float>(cell_);
  const int cx0 = std::max(0, static_cast<int>(std::floor((c.x - radiusPx) / cs)));
  const int cx1 = std::min(cw_ - 1, static_cast<int>(std::floor((c.x + radiusPx) / cs)));
  const int cy0 = std::max(0, static_cast<int>(std::floor((c.y - radiusPx) / cs)));
  const int cy1 = std::min(ch_ - 1, static_cast<int>(std::floor((c.y + radiusPx) / cs)));
  const float r2 = radiusPx * radiusPx;
  for (int cy = cy0; cy <= cy1; ++cy) {
    const float dy = (static_cast<float>(cy) + 0.5f) * cs - c.y;
    Vec3* row = &v_[static_cast<size_t>(cy) * static_cast<size_t>(cw_)];
    for (int cx = cx0; cx <= cx1; ++cx) {
      const float dx = (static_cast<float>(cx) + 0.5f) * cs - c.x;
      const float d2 = dx * dx + dy * dy;
      if (d2 >= r2) continue;
      row[cx] += rgb * Light2D::falloffCurve(std::sqrt(d2), innerPx, radiusPx);
    }
  }
}

void LightMap::composeOver(Canvas& scene, Canvas& layer, const PixelRect& a0) const {
  const int w = scene.width();
  const PixelRect a{std::max(0, a0.x0), std::max(0, a0.y0), std::min(w, a0.x1), std::min(scene.height(), a0.y1)};
  if (a.empty()) return;
  // Light as 8.8 fixed point per block, worked out once per row of blocks.
  thread_local std::vector<std::uint32_t> factors;
  factors.resize(static_cast<size_t>(cw_) * 3u);
  auto fixed = [](float l) {
    const float v = l * 256.0f + 0.5f;
    return v <= 0.0f ? 0u : v >= 65535.0f ? 65535u : static_cast<std::uint32_t>(v);
  };
  int factorRow = -1;
  const int cx0 = a.x0 / cell_, cx1 = (a.x1 - 1) / cell_;
  for (int y = a.y0; y < a.y1; ++y) {
    const int cy = y / cell_;
    if (cy != factorRow) {
      const Vec3* lrow = &v_[static_cast<size_t>(cy) * static_cast<size_t>(cw_)];
      for (int cx = cx0; cx <= cx1; ++cx) {
        factors[static_cast<size_t>(cx) * 3u] = fixed(lrow[cx].x);
        factors[static_cast<size_t>(cx) * 3u + 1u] = fixed(lrow[cx].y);
        factors[static_cast<size_t>(cx) * 3u + 2u] = fixed(lrow[cx].z);
      }
      factorRow = cy;
    }
    std::uint32_t* s = layer.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    std::uint32_t* d = scene.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    int cx = a.x0 / cell_, sub = a.x0 % cell_;
    for (int x = a.x0; x < a.x1; ++x) {
      const std::uint32_t p = s[x];
      if (p) {
        const std::uint32_t* f = &factors[static_cast<size_t>(cx) * 3u];
        const std::uint32_t A = p >> 24, inv = 255u - A;
        std::uint32_t r = (((p >> 16) & 255u) * f[0] + 128u) >> 8;
        std::uint32_t g = (((p >> 8) & 255u) * f[1] + 128u) >> 8;
        std::uint32_t b = ((p & 255u) * f[2] + 128u) >> 8;
        if (inv) {
          const std::uint32_t D = d[x];
          r += mul255((D >> 16) & 255u, inv);
          g += mul255((D >> 8) & 255u, inv);
          b += mul255(D & 255u, inv);
        }
        d[x] = 0xFF000000u | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
        s[x] = 0u;
      }
      if (++sub == cell_) {
        sub = 0;
        ++cx;
      }
    }
  }
}

}  // namespace qb
