/*
 * Software drawing on a buffer of 32-bit pixels, alpha in the top byte, then red, green and blue.
 * `attach` comes first: it binds the caller's buffer and opens the clip to the whole frame, which
 * `setClip` can then narrow. `blit` and `fill` stay inside that clip, while `upscale`, `clear` and
 * `fillBlack` ignore it and stop at the frame's edges. Colours are worked out in integers that
 * truncate at each division, so even reordering a multiplication can change a result bit.
 */
#pragma once
// ScreenFrame's blit, fill and upscale as they were before their rewrite, kept frozen:
// ScreenFrameTest compares the real ones with them to the last bit.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/Atlas.h"
#include "engine/render/Canvas.h"
#include "engine/render/ScreenFrame.h"

namespace qb::test {

// Takes straight, not premultiplied, colour. Each product is truncated before the sum, so a
// channel gets at most sa from the source and 255 - sa from the destination, and cannot carry into
// its neighbour. Red 255 at alpha 128 over red 100 gives 128 + 127 * 100 / 255 = 128 + 49 = 177.
inline std::uint32_t blendOver(std::uint32_t dst, unsigned sr, unsigned sg, unsigned sb, unsigned sa) {
  if (sa == 255) return 0xFF000000u | (sr << 16) | (sg << 8) | sb;
  sr = sr * sa / 255;
  sg = sg * sa / 255;
  sb = sb * sa / 255;
  const unsigned inv = 255 - sa;
  const unsigned dr = (dst >> 16) & 0xFF, dg = (dst >> 8) & 0xFF, db = dst & 0xFF, da = dst >> 24;
  return ((sa + inv * da / 255) << 24) | ((sr + inv * dr / 255) << 16) | ((sg + inv * dg / 255) << 8) |
         (sb + inv * db / 255);
}

// Pixel i belongs to the span when its centre i + 0.5 lies in [a, a + len), and i1 is one past the
// last. With a = 0.6 and len = 1 that is pixel 1 alone, as centre 0.5 lies before the span. A
// centre exactly on a shared edge goes to the span that starts there, so neighbours don't draw it
// twice.
inline void centreSpan(float a, float len, int& i0, int& i1) {
  i0 = static_cast<int>(std::ceil(a - 0.5f));
  i1 = static_cast<int>(std::ceil(a + len - 0.5f));
}

struct FrozenFrame {
  // Borrowed from the caller, never freed here. While it is null, blit and fill return at once.
  std::uint32_t* px_ = nullptr;
  int w_ = 0, h_ = 0, pitch_ = 0;
  ScreenPixels clip_;

  void attach(std::uint32_t* pixels, int width, int height, int pitch) {
    px_ = pixels;
    w_ = width;
    h_ = height;
    pitch_ = pitch;
    clip_ = ScreenPixels{0, 0, w_, h_};
  }
  // Null opens the clip to the whole frame again. The right and bottom edges are clamped from the
  // left and top ones already stored, so a reversed rectangle turns empty: x0 = 80, x1 = 20 in a
  // frame 100 wide gives 80 to 80.
  void setClip(const ScreenPixels* r) {
    clip_ = ScreenPixels{0, 0, w_, h_};
    if (!r) return;
    clip_.x0 = std::clamp(r->x0, 0, w_);
    clip_.y0 = std::clamp(r->y0, 0, h_);
    clip_.x1 = std::clamp(r->x1, clip_.x0, w_);
    clip_.y1 = std::clamp(r->y1, clip_.y0, h_);
  }
  // The pitch counts bytes, not pixels, hence the step through a byte pointer.
  std::uint32_t* row(int y) const {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(px_) + static_cast<long>(y) * pitch_);
  }
  void clear() { fillBlack(0, 0, w_, h_); }

  // Half-open on both axes and trimmed to the frame. Empty or reversed rectangles draw nothing,
  // which lets upscale pass its bands without testing them.
  void fillBlack(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w_);
    y1 = std::min(y1, h_);
    if (x1 <= x0 || y1 <= y0) return;
    for (int y = y0; y < y1; ++y) std::fill(row(y) + x0, row(y) + x1, 0xFF000000u);
  }

  void upscale(const Canvas& canvas, int offX, int offY, float k) {
    const int cw = canvas.width(), ch = canvas.height();
    const int ki = static_cast<int>(std::lround(k));
    // The tolerance lets a scale such as 3.00005 count as 3. Requiring ki >= 1 also keeps the
    // divisions by ki below from dividing by zero.
    const bool whole = ki >= 1 && std::fabs(k - static_cast<float>(ki)) < 1e-4f;
    // The covered part of the screen; only the bands outside it are cleared.
    const int x0 = std::max(0, offX), y0 = std::max(0, offY);
    const int x1 = std::min(w_, offX + static_cast<int>(std::lround(static_cast<float>(cw) * k)));
    const int y1 = std::min(h_, offY + static_cast<int>(std::lround(static_cast<float>(ch) * k)));
    // Reached when the canvas lies wholly off screen, and also for a scale of zero or less, as the
    // rounded size then adds nothing to the offset.
    if (x1 <= x0 || y1 <= y0) {
      clear();
      return;
    }
    // Top and bottom bands run the full width, left and right ones only between them, so no pixel
    // is cleared twice.
    fillBlack(0, 0, w_, y0);
    fillBlack(0, y1, w_, h_);
    fillBlack(0, y0, x0, y1);
    fillBlack(x1, y0, w_, y1);
    const std::uint32_t* src = canvas.data();
    if (whole) {
      // No canvas row is -1, so the first row is always drawn in full and the copy from row(y - 1)
      // only ever reads a row this loop has finished.
      int lastSrc = -1;
      for (int y = y0; y < y1; ++y) {
        const int sy = (y - offY) / ki;
        std::uint32_t* d = row(y);
        if (sy == lastSrc) {  // the rest of a canvas row's block: a plain copy of the row above
          std::memcpy(d + x0, row(y - 1) + x0, static_cast<size_t>(x1 - x0) * 4);
          continue;
        }
        lastSrc = sy;
        const std::uint32_t* s = src + static_cast<size_t>(sy) * static_cast<size_t>(cw);
        int x = x0;
        int sx = (x - offX) / ki;
        // With offX = -1 and ki = 3, screen column 0 is the second pixel of canvas column 0: lead
        // is 1, two pixels are written, and sx moves on to column 1.
        const int lead = (x - offX) % ki;  // a first column may be cut by the screen's edge
        if (lead) {
          const std::uint32_t v = s[sx++];
          for (int i = lead; i < ki && x < x1; ++i) d[x++] = v;
        }
        const int whole = (x1 - x) / ki;  // columns that fit entirely
        std::uint32_t* out = d + x;
        if (ki == 2) {  // the common case: two pixels per canvas pixel, one 64-bit store
          for (int i = 0; i < whole; ++i) {
            const std::uint64_t v = s[sx + i];
            // Both halves are equal, so byte order doesn't matter, and memcpy asks for no 8-byte
            // alignment.
            const std::uint64_t pair = v | (v << 32);
            std::memcpy(out + 2 * i, &pair, 8);
          }
        } else {
          for (int i = 0; i < whole; ++i)
            std::fill_n(out + static_cast<size_t>(i) * static_cast<size_t>(ki), ki, s[sx + i]);
        }
        sx += whole;
        x += whole * ki;
        // A last column cut by the right edge. Without the test, s[sx] could be read one past the
        // row when the canvas ends exactly at x1.
        if (x < x1) std::fill(d + x, d + x1, s[sx]);
      }
      return;
    }
    // Any other scale: nearest canvas pixel at each screen pixel's centre.
    std::vector<int> cols(static_cast<size_t>(x1 - x0));
    // At k = 1.5 screen columns 0 to 3 take canvas columns 0, 1, 1, 2. The clamp is needed because
    // the width is rounded: 3 columns make 4.5, so 5 pixels, and the fifth would ask for column 3.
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

  void blit(const AtlasImage& img, float sx, float sy, float sw, float sh, float x, float y, float w, float h,
            std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (!px_ || a == 0 || w <= 0.0f || h <= 0.0f || sw == 0.0f || sh == 0.0f) return;
    int px0, px1, py0, py1;
    centreSpan(x, w, px0, px1);
    centreSpan(y, h, py0, py1);
    const int cx0 = std::max(px0, clip_.x0), cx1 = std::min(px1, clip_.x1);
    const int cy0 = std::max(py0, clip_.y0), cy1 = std::min(py1, clip_.y1);
    if (cx1 <= cx0 || cy1 <= cy0) return;
    // Texels per screen pixel, negative for a mirrored picture. With sx = 16, sw = -16 and w = 16,
    // the first pixel samples 15.5 and takes texel 15, the last takes texel 0.
    const float du = sw / w, dv = sh / h;
    const bool plain = r == 255 && g == 255 && b == 255 && a == 255;
    const float kx = w / std::fabs(sw), ky = h / std::fabs(sh);
    const int ikx = static_cast<int>(std::lround(kx));
    if (sw > 0.0f && ikx >= 1 && std::fabs(kx - static_cast<float>(ikx)) < 1e-4f &&
        std::fabs(sx - std::round(sx)) < 1e-4f && std::fabs(x - std::round(x)) < 1e-4f && ky > 0.0f) {
      // A whole number of pixels per texel, unmirrored across: walk texels, not pixels (the HUD's
      // pictures at their scale). Same pixels as the general path below.
      const int tx0 = static_cast<int>(std::lround(sx)), px0i = static_cast<int>(std::lround(x));
      // Only the columns need a whole scale here. Rows are still sampled one by one, so a
      // fractional or mirrored height works too.
      for (int py = cy0; py < cy1; ++py) {
        const float v = sy + (static_cast<float>(py) + 0.5f - y) * dv;
        const int ty = std::clamp(static_cast<int>(std::floor(v)), 0, img.height - 1);
        const std::uint32_t* srow = img.pixels.data() + static_cast<size_t>(ty) * static_cast<size_t>(img.width);
        std::uint32_t* d = row(py);
        int px = cx0;
        while (px < cx1) {
          const int ti = (px - px0i) / ikx;  // texel index across the picture
          // With px0i = 10, ikx = 3 and a clip starting at 14, ti is 1 and the run ends at 16: the
          // clip may cut a texel's block at either end.
          const int end = std::min(cx1, px0i + (ti + 1) * ikx);
          const std::uint32_t t = srow[std::clamp(tx0 + ti, 0, img.width - 1)];
          unsigned ta = t >> 24;
          if (ta != 0) {
            unsigned tr = (t >> 16) & 0xFF, tg = (t >> 8) & 0xFF, tb = t & 0xFF;
            if (!plain) {
              tr = tr * r / 255;
              tg = tg * g / 255;
              tb = tb * b / 255;
              ta = ta * a / 255;
            }
            if (ta == 255) {
              std::fill(d + px, d + end, 0xFF000000u | (tr << 16) | (tg << 8) | tb);
            } else if (ta != 0) {
              for (int i = px; i < end; ++i) d[i] = blendOver(d[i], tr, tg, tb, ta);
            }
          }
          px = end;
        }
      }
      return;
    }
    // Texel column of each pixel, worked out once per call.
    thread_local std::vector<int> cols;
    // The vector keeps its storage between calls on a thread; the loop below rewrites each entry
    // used, so old values don't leak in.
    cols.resize(static_cast<size_t>(cx1 - cx0));
    for (int px = cx0; px < cx1; ++px) {
      const float u = sx + (static_cast<float>(px) + 0.5f - x) * du;
      cols[static_cast<size_t>(px - cx0)] = std::clamp(static_cast<int>(std::floor(u)), 0, img.width - 1);
    }
    for (int py = cy0; py < cy1; ++py) {
      const float v = sy + (static_cast<float>(py) + 0.5f - y) * dv;
      const int ty = std::clamp(static_cast<int>(std::floor(v)), 0, img.height - 1);
      const std::uint32_t* s = img.pixels.data() + static_cast<size_t>(ty) * static_cast<size_t>(img.width);
      std::uint32_t* d = row(py);
      for (int px = cx0; px < cx1; ++px) {
        const std::uint32_t t = s[cols[static_cast<size_t>(px - cx0)]];
        unsigned ta = t >> 24;
        if (ta == 0) continue;
        unsigned tr = (t >> 16) & 0xFF, tg = (t >> 8) & 0xFF, tb = t & 0xFF;
        if (!plain) {
          tr = tr * r / 255;
          tg = tg * g / 255;
          tb = tb * b / 255;
          ta = ta * a / 255;
          // Truncation can bring a faint texel to nothing: alpha 1 under a tint of 128 is 128 /
          // 255 = 0.
          if (ta == 0) continue;
        }
        d[px] = blendOver(d[px], tr, tg, tb, ta);
      }
    }
  }

  // Position and size are each truncated toward zero, unlike blit's rule of pixel centres. With x
  // = 2.7 and w = 3.6, fill covers pixels 2 to 4 where blit would cover 3 to 5.
  void fill(float x, float y, float w, float h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (!px_ || a == 0) return;
    const int x0 = std::max(static_cast<int>(x), clip_.x0), y0 = std::max(static_cast<int>(y), clip_.y0);
    const int x1 = std::min(static_cast<int>(x) + static_cast<int>(w), clip_.x1);
    const int y1 = std::min(static_cast<int>(y) + static_cast<int>(h), clip_.y1);
    if (x1 <= x0 || y1 <= y0) return;
    if (a == 255) {
      const std::uint32_t v =
          0xFF000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
      for (int py = y0; py < y1; ++py) std::fill(row(py) + x0, row(py) + x1, v);
      return;
    }
    // Colour premultiplied once, then the destination scaled by what is left.
    const unsigned pr = r * a / 255u, pg = g * a / 255u, pb = b * a / 255u, inv = 255u - a;
    for (int py = y0; py < y1; ++py) {
      std::uint32_t* d = row(py);
      for (int px = x0; px < x1; ++px) {
        const std::uint32_t v = d[px];
        const unsigned dr = (v >> 16) & 0xFF, dg = (v >> 8) & 0xFF, db = v & 0xFF, da = v >> 24;
        d[px] = ((inv * da / 255 + a) << 24) | ((inv * dr / 255 + pr) << 16) | ((inv * dg / 255 + pg) << 8) |
                (inv * db / 255 + pb);
      }
    }
  }
};

}  // namespace qb::test
