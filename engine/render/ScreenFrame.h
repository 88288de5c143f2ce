#pragma once
// The screen's pixels: the world canvas scaled up onto them by copying rows, and the UI's
// pictures, fills and glyphs copied on top. Works on 32-bit pixels laid out as 0xAARRGGBB (the
// canvas's own layout, and the window's on the desktop), so nothing is converted on the way.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace qb {

class Canvas;
struct AtlasImage;

/// Integer screen rectangle, [x0, x1) x [y0, y1), pixels.
struct ScreenPixels {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

class ScreenFrame {
 public:
  /// Points the frame at a block of pixels (`pitch` in bytes); the clip becomes the whole frame.
  /// `kept`: they are the pixels this frame drew last time, untouched since, so the next upscale
  /// need only redraw what changed.
  void attach(std::uint32_t* pixels, int width, int height, int pitch, bool kept = false);
  int width() const { return w_; }
  int height() const { return h_; }

  /// Copies the canvas onto the frame, each canvas pixel `k` screen pixels wide and tall, its
  /// top-left at (offX, offY) (may be negative: the canvas overhangs); a whole-number `k` copies
  /// rows, any other scales by nearest pixel. What the canvas leaves uncovered turns black. On kept
  /// pixels at the same whole-number layout, only canvas pixels that changed and what the UI drew
  /// over since are redrawn: the frame ends the same as a full redraw.
  void upscale(const Canvas& canvas, int offX, int offY, float k);
  /// Fills the whole frame with opaque black.
  void clear();

  /// Limits the drawing below to a rectangle (clipped to the frame); nullptr lifts the limit.
  void setClip(const ScreenPixels* r);
  /// Copies texels (x, y, w, h of the image; a negative w or h reads them mirrored) over a
  /// screen rectangle by nearest texel at each pixel's centre, tinted and alpha-blended.
  void blit(const AtlasImage& image, float sx, float sy, float sw, float sh, float x, float y, float w, float h,
            std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
  /// Fills a rectangle with a colour, alpha-blended (a corner and a size are cut to whole pixels).
  void fill(float x, float y, float w, float h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

 private:
  std::uint32_t* row(int y) const {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(px_) + static_cast<long>(y) * pitch_);
  }
  void fillBlack(int x0, int y0, int x1, int y1);
  void spreadBlock(const std::uint32_t* s, int offX, int k, int xa, int xb, int ya, int yb);
  void restore(const Canvas& canvas, const ScreenPixels& r, int offX, int offY, int k, const ScreenPixels& covered);
  void drew(int x0, int y0, int x1, int y1);

  std::uint32_t* px_ = nullptr;
  int w_ = 0, h_ = 0, pitch_ = 0;
  ScreenPixels clip_;
  // What the frame shows under the UI: the canvas as last copied (at a whole-number scale, at
  // that offset), and the rectangles the UI has drawn over since.
  std::vector<std::uint32_t> shown_;
  bool known_ = false;
  int shownW_ = 0, shownH_ = 0, shownOffX_ = 0, shownOffY_ = 0, shownK_ = 0;
  std::vector<ScreenPixels> drawn_;
};

}  // namespace qb
