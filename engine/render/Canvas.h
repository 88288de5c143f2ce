#pragma once
// The world's pixel canvas and the software rasteriser that fills it. Pixels are 32-bit ARGB with
// premultiplied alpha. Pictures are drawn as affine-mapped texel rectangles with nearest
// sampling (crisp pixel art at any rotation), tinted, optionally dissolved by "_Fade".
// Lit layers are drawn into a transparent canvas first and composed over the scene through a
// light map (LightMap.h), which may exceed 1 to brighten.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace qb {

struct AtlasImage;

/// Integer pixel rectangle, [x0, x1) x [y0, y1).
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  void unite(const PixelRect& r);
};

/// Where each texel row of a picture's source rectangle has ink (alpha above 0), worked out once
/// per sprite frame so that a draw need not look for it.
struct TexelInk {
  std::uint64_t id = 0;  ///< unique per ink made: pictures drawn before are known by it
  const AtlasImage* image = nullptr;
  int sx = 0, sy = 0, sw = 0, sh = 0;  ///< the rectangle described, texels
  struct Row {
    std::int16_t first, last;  ///< first and last texel with ink (first > last: none)
    std::uint8_t binary;       ///< every texel from first to last opaque or clear
    std::uint8_t solid;        ///< every texel from first to last opaque (and some ink)
  };
  std::vector<Row> rows;  ///< one per texel row, top first
  bool allBinary = true;  ///< every texel of the rectangle opaque or clear
  /// The ink of one rectangle of an image (which must lie inside it, and not change while the
  /// ink is in use).
  static std::shared_ptr<const TexelInk> of(const AtlasImage& img, int sx, int sy, int sw, int sh);
};

/// One picture to draw: texel (u, v) of the source rectangle (u right, v down) lands on the
/// canvas at origin + u * ax + v * ay (canvas pixels).
struct QuadJob {
  const AtlasImage* image = nullptr;   ///< nullptr: a plain square of the tint colour
  int sx = 0, sy = 0, sw = 1, sh = 1;  ///< source rectangle, texels
  Vec2 origin{0.0f}, ax{1.0f, 0.0f}, ay{0.0f, 1.0f};
  std::uint8_t r = 255, g = 255, b = 255, a = 255;  ///< tint, 0..255
  float fade = 1.0f;                                ///< "_Fade": 1 whole, 0 gone
  std::uint32_t seed = 0;                           ///< noise pattern of the sprite
  float noiseCell = 3.0f;                           ///< texels per noise cell
  float edgeWidth = 0.08f;                          ///< part of the fade range that glows
  std::uint8_t er = 255, eg = 140, eb = 40;         ///< glow colour
  const TexelInk* ink = nullptr;  ///< the source rectangle's ink when known; used only if it describes it
};

class Canvas {
 public:
  void resize(int w, int h);
  int width() const { return w_; }
  int height() const { return h_; }
  std::uint32_t* data() { return px_.data(); }
  const std::uint32_t* data() const { return px_.data(); }
  std::uint32_t at(int x, int y) const {
    return px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)];
  }

  /// Fills everything with one opaque colour.
  void fill(std::uint32_t argb);
  /// Makes a rectangle transparent.
  void clear(const PixelRect& r);
  /// Draws a picture; false when it misses the canvas entirely (culled).
  bool draw(const QuadJob& q);
  /// The same, with `bb` as bounds(q) gave it (true) on a canvas of this size.
  bool draw(const QuadJob& q, const PixelRect& bb);
  /// Canvas-space bounds of a job, and whether they meet the canvas.
  bool bounds(const QuadJob& q, PixelRect& out) const;

  /// What drawFlat fills: the picture's shape, or a ring one texel wide just outside it (the
  /// texels without ink beside one with ink, edge neighbours only), the inside left as it was.
  enum class FlatShape { Silhouette, Outline };
  /// Draws a picture's shape in one flat colour, whatever its texels' colours, tint, opacity or
  /// dissolve: a steady outline around a sprite that blinks, a silhouette. `argb` is a straight
  /// (not premultiplied) colour whose alpha is the strength. False when it misses the canvas.
  bool drawFlat(const QuadJob& q, std::uint32_t argb, FlatShape shape = FlatShape::Silhouette);

  /// Union of the rectangles drawn into since the last resetDirty.
  const PixelRect& dirty() const { return dirty_; }
  void resetDirty() { dirty_ = PixelRect{}; }
  /// Counts a rectangle as drawn into (for pixels written straight through data()).
  void markDirty(const PixelRect& r) { dirty_.unite(r); }

 private:
  struct DrawSetup;
  // The two paths of draw: upright pictures (flips and scales only) read one texel row per pixel
  // row; turned ones step u and v along each row's exact span.
  void drawUpright(const QuadJob& q, const PixelRect& bb, const DrawSetup& d);
  void drawTurned(const QuadJob& q, const PixelRect& bb, const DrawSetup& d);

  int w_ = 0, h_ = 0;
  std::vector<std::uint32_t> px_;
  PixelRect dirty_;
};

/// Packs a colour (channels clamped to [0, 1]) into 0..255 values.
std::uint8_t toByte(float v);

}  // namespace qb
