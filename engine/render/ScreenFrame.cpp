#include "engine/render/ScreenFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/render/Atlas.h"
#include "engine/render/Canvas.h"
#include "engine/render/PixelMath.h"

namespace qb {

namespace {

// What the UI's blends need of SDL's rounding (x * a / 255 truncated) on 32-bit pixels, two
// channels a step: each 16-bit half of `t` holds a product of two bytes (at most 255 * 255), and
// (t + (t >> 8) + 1) >> 8 is t / 255 exactly over that whole range (checked for every value).
inline std::uint32_t div255Pair(std::uint32_t t) {
  return ((t + ((t >> 8) & 0x00FF00FFu) + 0x00010001u) >> 8) & 0x00FF00FFu;
}

// A texel or colour ready to blend: its channels scaled by its alpha (alpha in the top byte), and
// what its alpha leaves of the pixel below (255 - alpha). Fully clear is {0, 255}: the pixel
// stays as it is; opaque is {colour, 0}: the pixel becomes the colour.
inline std::uint32_t premultiply(unsigned r, unsigned g, unsigned b, unsigned a) {
  return (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
}

// One pixel of SDL's blend: each channel of `dst` times `inv` / 255 (truncated), plus the
// premultiplied source. The sums never carry: dst * inv / 255 <= inv and the source <= 255 - inv.
inline std::uint32_t blendPremultiplied(std::uint32_t dst, std::uint32_t pm, std::uint32_t inv) {
  const std::uint32_t rb = div255Pair((dst & 0x00FF00FFu) * inv);
  const std::uint32_t ag = div255Pair(((dst >> 8) & 0x00FF00FFu) * inv);
  return (rb | (ag << 8)) + pm;
}

// The blend over a run of pixels, a source per pixel: no branch, so the compiler works several
// pixels a step.
QB_WIDE_LOOP void blendRun(std::uint32_t* __restrict d, const std::uint32_t* __restrict pm,
                           const std::uint32_t* __restrict inv, int n) {
  for (int i = 0; i < n; ++i) d[i] = blendPremultiplied(d[i], pm[i], inv[i]);
}

// The same with one source for the whole run (a translucent fill).
QB_WIDE_LOOP void blendRunOne(std::uint32_t* d, std::uint32_t pm, std::uint32_t inv, int n) {
  for (int i = 0; i < n; ++i) d[i] = blendPremultiplied(d[i], pm, inv);
}

// Texels tinted (unless `plain`) and made ready to blend: premultiplied, and what each leaves of
// the pixel below.
QB_WIDE_LOOP void readyTexels(const std::uint32_t* __restrict t, int n, bool plain, unsigned r, unsigned g, unsigned b,
                              unsigned a, std::uint32_t* __restrict pm, std::uint32_t* __restrict inv) {
  if (plain) {
    for (int i = 0; i < n; ++i) {
      const unsigned ta = t[i] >> 24;
      pm[i] = premultiply((t[i] >> 16) & 0xFF, (t[i] >> 8) & 0xFF, t[i] & 0xFF, ta);
      inv[i] = 255 - ta;
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    const unsigned ta = (t[i] >> 24) * a / 255;
    pm[i] = premultiply(((t[i] >> 16) & 0xFF) * r / 255, ((t[i] >> 8) & 0xFF) * g / 255, (t[i] & 0xFF) * b / 255, ta);
    inv[i] = 255 - ta;
  }
}

// The ready texels spread over a row of pixels, texel `cols[i]` at pixel i.
QB_WIDE_LOOP void spreadTexels(const std::uint32_t* __restrict texPm, const std::uint32_t* __restrict texInv,
                               const int* __restrict cols, int n, std::uint32_t* __restrict pm,
                               std::uint32_t* __restrict inv) {
  for (int i = 0; i < n; ++i) {
    pm[i] = texPm[cols[i]];
    inv[i] = texInv[cols[i]];
  }
}

// Canvas rows are compared with what the frame shows in runs of this many pixels.
constexpr int kRun = 32;

// Which runs of two rows of `n` pixels differ (1) or not (0): every pixel read, no early exit, so
// the compiler works several pixels a step.
QB_WIDE_LOOP void changedRuns(const std::uint32_t* __restrict a, const std::uint32_t* __restrict b, int n,
                              std::uint8_t* __restrict changed) {
  const int whole = n / kRun;
  for (int r = 0; r < whole; ++r) {
    std::uint32_t diff = 0;
    for (int i = 0; i < kRun; ++i) diff |= a[r * kRun + i] ^ b[r * kRun + i];
    changed[r] = diff != 0;
  }
  if (whole * kRun < n) {
    std::uint32_t diff = 0;
    for (int i = whole * kRun; i < n; ++i) diff |= a[i] ^ b[i];
    changed[whole] = diff != 0;
  }
}

// One canvas row spread over two or three screen rows at once, each canvas pixel two or three
// screen pixels wide: every screen pixel is written once, nothing read back.
QB_WIDE_LOOP void spreadRow2(std::uint32_t* __restrict a, std::uint32_t* __restrict b,
                             const std::uint32_t* __restrict s, int n) {
  for (int i = 0; i < n; ++i) {
    const std::uint32_t v = s[i];
    a[2 * i] = v;
    a[2 * i + 1] = v;
    b[2 * i] = v;
    b[2 * i + 1] = v;
  }
}

QB_WIDE_LOOP void spreadRow3(std::uint32_t* __restrict a, std::uint32_t* __restrict b, std::uint32_t* __restrict c,
                             const std::uint32_t* __restrict s, int n) {
  for (int i = 0; i < n; ++i) {
    const std::uint32_t v = s[i];
    a[3 * i] = v;
    a[3 * i + 1] = v;
    a[3 * i + 2] = v;
    b[3 * i] = v;
    b[3 * i + 1] = v;
    b[3 * i + 2] = v;
    c[3 * i] = v;
    c[3 * i + 1] = v;
    c[3 * i + 2] = v;
  }
}

// Pixels whose centres lie in [a, a + len): the first and one past the last.
inline void centreSpan(float a, float len, int& i0, int& i1) {
  i0 = static_cast<int>(std::ceil(a - 0.5f));
  i1 = static_cast<int>(std::ceil(a + len - 0.5f));
}

}  // namespace

void ScreenFrame::attach(std::uint32_t* pixels, int width, int height, int pitch, bool kept) {
  if (!kept || pixels != px_ || width != w_ || height != h_ || pitch != pitch_) known_ = false;
  px_ = pixels;
  w_ = width;
  h_ = height;
  pitch_ = pitch;
  clip_ = ScreenPixels{0, 0, w_, h_};
}

void ScreenFrame::setClip(const ScreenPixels* r) {
  clip_ = ScreenPixels{0, 0, w_, h_};
  if (!r) return;
  clip_.x0 = std::clamp(r->x0, 0, w_);
  clip_.y0 = std::clamp(r->y0, 0, h_);
  clip_.x1 = std::clamp(r->x1, clip_.x0, w_);
  clip_.y1 = std::clamp(r->y1, clip_.y0, h_);
}

void ScreenFrame::fillBlack(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, w_);
  y1 = std::min(y1, h_);
  if (x1 <= x0 || y1 <= y0) return;
  for (int y = y0; y < y1; ++y) std::fill(row(y) + x0, row(y) + x1, 0xFF000000u);
}

void ScreenFrame::clear() {
  fillBlack(0, 0, w_, h_);
  known_ = false;
  drawn_.clear();
}

// The UI drew (or may have drawn) into this rectangle: the next upscale puts back what is under it.
void ScreenFrame::drew(int x0, int y0, int x1, int y1) {
  if (!drawn_.empty()) {  // the same rectangle again, or one inside the last (a panel's pieces)
    const ScreenPixels& l = drawn_.back();
    if (x0 >= l.x0 && y0 >= l.y0 && x1 <= l.x1 && y1 <= l.y1) return;
  }
  if (drawn_.size() >= 512) {  // a busy screen: one rectangle around them all
    ScreenPixels all = drawn_.front();
    for (const ScreenPixels& r : drawn_) {
      all.x0 = std::min(all.x0, r.x0);
      all.y0 = std::min(all.y0, r.y0);
      all.x1 = std::max(all.x1, r.x1);
      all.y1 = std::max(all.y1, r.y1);
    }
    drawn_.assign(1, all);
  }
  drawn_.push_back(ScreenPixels{x0, y0, x1, y1});
}

// Screen columns [xa, xb) of screen rows [ya, yb), all inside the canvas's covered area and all
// showing canvas row `s`: each canvas pixel `k` screen pixels wide. A first column may be cut by
// the span's start, then whole columns, then a cut last one.
void ScreenFrame::spreadBlock(const std::uint32_t* s, int offX, int k, int xa, int xb, int ya, int yb) {
  const int lead = (xa - offX) % k, sxLead = (xa - offX) / k;
  const int nLead = lead ? std::min(k - lead, xb - xa) : 0;
  const int xWhole = xa + nLead, sxWhole = sxLead + (lead ? 1 : 0);
  const int nWhole = (xb - xWhole) / k;
  const int xTail = xWhole + nWhole * k, sxTail = sxWhole + nWhole;
  auto edges = [&](std::uint32_t* d) {
    if (nLead) std::fill_n(d + xa, nLead, s[sxLead]);
    if (xTail < xb) std::fill(d + xTail, d + xb, s[sxTail]);
  };
  if (yb - ya == 2 && k == 2) {  // 720p: both rows in one pass
    std::uint32_t *a = row(ya), *b = row(ya + 1);
    spreadRow2(a + xWhole, b + xWhole, s + sxWhole, nWhole);
    edges(a);
    edges(b);
  } else if (yb - ya == 3 && k == 3) {  // 1080p: all three rows in one pass
    std::uint32_t *a = row(ya), *b = row(ya + 1), *c = row(ya + 2);
    spreadRow3(a + xWhole, b + xWhole, c + xWhole, s + sxWhole, nWhole);
    edges(a);
    edges(b);
    edges(c);
  } else {  // any other whole scale, or rows cut by an edge: the rest copy the first
    std::uint32_t* d = row(ya);
    std::uint32_t* out = d + xWhole;
    for (int i = 0; i < nWhole; ++i)
      std::fill_n(out + static_cast<size_t>(i) * static_cast<size_t>(k), k, s[sxWhole + i]);
    edges(d);
    for (int y = ya + 1; y < yb; ++y) std::memcpy(row(y) + xa, d + xa, static_cast<size_t>(xb - xa) * 4);
  }
}

// Puts back what lies under a rectangle the UI drew into: the canvas where it covers the screen,
// black elsewhere.
void ScreenFrame::restore(const Canvas& canvas, const ScreenPixels& r, int offX, int offY, int k,
                          const ScreenPixels& covered) {
  fillBlack(r.x0, r.y0, r.x1, std::min(r.y1, covered.y0));
  fillBlack(r.x0, std::max(r.y0, covered.y1), r.x1, r.y1);
  const int ya = std::max(r.y0, covered.y0), yb = std::min(r.y1, covered.y1);
  fillBlack(r.x0, ya, std::min(r.x1, covered.x0), yb);
  fillBlack(std::max(r.x0, covered.x1), ya, r.x1, yb);
  const int xa = std::max(r.x0, covered.x0), xb = std::min(r.x1, covered.x1);
  if (xa >= xb) return;
  for (int y = ya; y < yb;) {
    const int sy = (y - offY) / k;
    const int ye = std::min(yb, offY + (sy + 1) * k);
    spreadBlock(canvas.data() + static_cast<size_t>(sy) * static_cast<size_t>(canvas.width()), offX, k, xa, xb, y, ye);
    y = ye;
  }
}

void ScreenFrame::upscale(const Canvas& canvas, int offX, int offY, float k) {
  const int cw = canvas.width(), ch = canvas.height();
  const int ki = static_cast<int>(std::lround(k));
  const bool whole = ki >= 1 && std::fabs(k - static_cast<float>(ki)) < 1e-4f;
  // The covered part of the screen; only the bands outside it are cleared.
  const int x0 = std::max(0, offX), y0 = std::max(0, offY);
  const int x1 = std::min(w_, offX + static_cast<int>(std::lround(static_cast<float>(cw) * k)));
  const int y1 = std::min(h_, offY + static_cast<int>(std::lround(static_cast<float>(ch) * k)));
  if (x1 <= x0 || y1 <= y0) {
    clear();
    return;
  }
  const std::uint32_t* src = canvas.data();
  if (whole) {
    const ScreenPixels covered{x0, y0, x1, y1};
    const size_t cells = static_cast<size_t>(cw) * static_cast<size_t>(ch);
    if (known_ && shownW_ == cw && shownH_ == ch && shownOffX_ == offX && shownOffY_ == offY && shownK_ == ki &&
        shown_.size() == cells) {
      // The frame still shows the last canvas: redraw the runs of 32 canvas pixels that changed,
      // then what the UI drew over.
      const int syEnd = (y1 - 1 - offY) / ki;
      const int runs = (cw + kRun - 1) / kRun;
      thread_local std::vector<std::uint8_t> changed;
      changed.resize(static_cast<size_t>(runs));
      for (int sy = (y0 - offY) / ki; sy <= syEnd; ++sy) {
        const std::uint32_t* s = src + static_cast<size_t>(sy) * static_cast<size_t>(cw);
        std::uint32_t* was = shown_.data() + static_cast<size_t>(sy) * static_cast<size_t>(cw);
        if (std::memcmp(s, was, static_cast<size_t>(cw) * 4) == 0) continue;
        changedRuns(s, was, cw, changed.data());
        const int ya = std::max(y0, offY + sy * ki), yb = std::min(y1, offY + (sy + 1) * ki);
        for (int run = 0; run < runs;) {
          if (!changed[static_cast<size_t>(run)]) {
            ++run;
            continue;
          }
          int end = run + 1;
          while (end < runs && changed[static_cast<size_t>(end)]) ++end;
          const int c0 = run * kRun, c1 = std::min(cw, end * kRun);
          const int xa = std::max(x0, offX + c0 * ki), xb = std::min(x1, offX + c1 * ki);
          if (xa < xb) spreadBlock(s, offX, ki, xa, xb, ya, yb);
          std::memcpy(was + c0, s + c0, static_cast<size_t>(c1 - c0) * 4);
          run = end;
        }
      }
      for (const ScreenPixels& r : drawn_) restore(canvas, r, offX, offY, ki, covered);
      drawn_.clear();
      return;
    }
    fillBlack(0, 0, w_, y0);
    fillBlack(0, y1, w_, h_);
    fillBlack(0, y0, x0, y1);
    fillBlack(x1, y0, w_, y1);
    for (int y = y0; y < y1;) {
      const int sy = (y - offY) / ki;
      const int yEnd = std::min(y1, offY + (sy + 1) * ki);  // the screen rows of this canvas row
      spreadBlock(src + static_cast<size_t>(sy) * static_cast<size_t>(cw), offX, ki, x0, x1, y, yEnd);
      y = yEnd;
    }
    shown_.assign(src, src + cells);
    known_ = true;
    shownW_ = cw;
    shownH_ = ch;
    shownOffX_ = offX;
    shownOffY_ = offY;
    shownK_ = ki;
    drawn_.clear();
    return;
  }
  known_ = false;
  drawn_.clear();
  fillBlack(0, 0, w_, y0);
  fillBlack(0, y1, w_, h_);
  fillBlack(0, y0, x0, y1);
  fillBlack(x1, y0, w_, y1);
  // Any other scale: nearest canvas pixel at each screen pixel's centre.
  std::vector<int> cols(static_cast<size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x)
    cols[static_cast<size_t>(x - x0)] =
        std::clamp(static_cast<int>((static_cast<float>(x - offX) + 0.5f) / k), 0, cw - 1);
  int lastSrc = -1;
  for (int y = y0; y < y1; ++y) {
    const int sy = std::clamp(static_cast<int>((static_cast<float>(y - offY) + 0.5f) / k), 0, ch - 1);
    std::uint32_t* d = row(y);
    if (sy == lastSrc) {
      std::memcpy(d + x0, row(y - 1) + x0, static_cast<size_t>(x1 - x0) * 4);
      continue;
    }
    lastSrc = sy;
    const std::uint32_t* s = src + static_cast<size_t>(sy) * static_cast<size_t>(cw);
    for (int x = x0; x < x1; ++x) d[x] = s[cols[static_cast<size_t>(x - x0)]];
  }
}

void ScreenFrame::blit(const AtlasImage& img, float sx, float sy, float sw, float sh, float x, float y, float w,
                       float h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  if (!px_ || a == 0 || w <= 0.0f || h <= 0.0f || sw == 0.0f || sh == 0.0f) return;
  int px0, px1, py0, py1;
  centreSpan(x, w, px0, px1);
  centreSpan(y, h, py0, py1);
  const int cx0 = std::max(px0, clip_.x0), cx1 = std::min(px1, clip_.x1);
  const int cy0 = std::max(py0, clip_.y0), cy1 = std::min(py1, clip_.y1);
  if (cx1 <= cx0 || cy1 <= cy0) return;
  drew(cx0, cy0, cx1, cy1);
  const float du = sw / w, dv = sh / h;
  const bool plain = r == 255 && g == 255 && b == 255 && a == 255;
  const float kx = w / std::fabs(sw), ky = h / std::fabs(sh);
  const int ikx = static_cast<int>(std::lround(kx));
  const int n = cx1 - cx0;
  // Texel column of each pixel, worked out once per call.
  thread_local std::vector<int> cols;
  cols.resize(static_cast<size_t>(n));
  if (sw > 0.0f && ikx >= 1 && std::fabs(kx - static_cast<float>(ikx)) < 1e-4f &&
      std::fabs(sx - std::round(sx)) < 1e-4f && std::fabs(x - std::round(x)) < 1e-4f && ky > 0.0f) {
    // A whole number of pixels per texel, unmirrored across (the HUD's pictures at their scale).
    const int tx0 = static_cast<int>(std::lround(sx)), px0i = static_cast<int>(std::lround(x));
    for (int px = cx0; px < cx1; ++px)
      cols[static_cast<size_t>(px - cx0)] = std::clamp(tx0 + (px - px0i) / ikx, 0, img.width - 1);
  } else {
    for (int px = cx0; px < cx1; ++px) {
      const float u = sx + (static_cast<float>(px) + 0.5f - x) * du;
      cols[static_cast<size_t>(px - cx0)] = std::clamp(static_cast<int>(std::floor(u)), 0, img.width - 1);
    }
  }
  // The texels those columns read (the columns run one way, left to right or mirrored).
  const int tlo = std::min(cols.front(), cols.back()), nt = std::max(cols.front(), cols.back()) - tlo + 1;
  // Each texel tinted and premultiplied once per texel row, not once per pixel (unless the
  // picture is squeezed into fewer pixels than it has texels), spread over the pixels' row, and
  // reused by every screen row that reads the same texel row.
  const bool perTexel = nt <= n;
  thread_local std::vector<std::uint32_t> texPm, texInv, pm, inv;
  if (perTexel) {
    texPm.resize(static_cast<size_t>(nt));
    texInv.resize(static_cast<size_t>(nt));
  }
  pm.resize(static_cast<size_t>(n));
  inv.resize(static_cast<size_t>(n));
  thread_local std::vector<std::uint32_t> texels;
  if (!perTexel) texels.resize(static_cast<size_t>(n));
  for (int& c : cols) c -= tlo;  // from here on, relative to the first texel read
  int lastTy = -1, first = 0, last = 0;
  for (int py = cy0; py < cy1; ++py) {
    const float v = sy + (static_cast<float>(py) + 0.5f - y) * dv;
    const int ty = std::clamp(static_cast<int>(std::floor(v)), 0, img.height - 1);
    if (ty != lastTy) {
      lastTy = ty;
      const std::uint32_t* s = img.pixels.data() + static_cast<size_t>(ty) * static_cast<size_t>(img.width) + tlo;
      if (perTexel) {
        readyTexels(s, nt, plain, r, g, b, a, texPm.data(), texInv.data());
        spreadTexels(texPm.data(), texInv.data(), cols.data(), n, pm.data(), inv.data());
      } else {
        for (int i = 0; i < n; ++i) texels[static_cast<size_t>(i)] = s[cols[static_cast<size_t>(i)]];
        readyTexels(texels.data(), n, plain, r, g, b, a, pm.data(), inv.data());
      }
      // Clear pixels at the ends of the row (a picture's transparent border) are left out.
      first = 0;
      last = n;
      while (first < last && inv[static_cast<size_t>(first)] == 255) ++first;
      while (last > first && inv[static_cast<size_t>(last - 1)] == 255) --last;
    }
    if (first < last) blendRun(row(py) + cx0 + first, pm.data() + first, inv.data() + first, last - first);
  }
}

void ScreenFrame::fill(float x, float y, float w, float h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                       std::uint8_t a) {
  if (!px_ || a == 0) return;
  const int x0 = std::max(static_cast<int>(x), clip_.x0), y0 = std::max(static_cast<int>(y), clip_.y0);
  const int x1 = std::min(static_cast<int>(x) + static_cast<int>(w), clip_.x1);
  const int y1 = std::min(static_cast<int>(y) + static_cast<int>(h), clip_.y1);
  if (x1 <= x0 || y1 <= y0) return;
  drew(x0, y0, x1, y1);
  if (a == 255) {
    const std::uint32_t v =
        0xFF000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
    for (int py = y0; py < y1; ++py) std::fill(row(py) + x0, row(py) + x1, v);
    return;
  }
  // Colour premultiplied once, then the destination scaled by what is left.
  const std::uint32_t pm = premultiply(r, g, b, a), inv = 255u - a;
  for (int py = y0; py < y1; ++py) blendRunOne(row(py) + x0, pm, inv, x1 - x0);
}

}  // namespace qb
