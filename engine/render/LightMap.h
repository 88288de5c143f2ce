#pragma once
// The light of the world's lit layers, per block of canvas pixels, and its composition of a lit
// layer over the scene.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace qb {

class Canvas;
struct PixelRect;

/// Light per block of canvas pixels (a block is one art pixel on screen), RGB floats. Most blocks
/// hold only the sum of the global lights; each row of blocks keeps the one span that point
/// lights reached, so the rest costs nothing to set up and composes with one light for all.
class LightMap {
 public:
  /// Sizes the map for a canvas and a block size (pixels), every block set to `rgb`.
  void reset(int canvasW, int canvasH, int cell, const Vec3& rgb = Vec3(0.0f));
  /// Sets every block to a colour (the sum of the global lights).
  void fill(const Vec3& rgb);
  /// Adds a point light: centre and radii in canvas pixels, colour already times intensity.
  void addPoint(Vec2 centre, float innerPx, float radiusPx, const Vec3& rgb);
  int cell() const { return cell_; }
  Vec3 at(int cx, int cy) const;

  /// Composes the lit layer over the scene in `area` (lit colour = layer colour x light, clamped),
  /// then clears that area of the layer.
  void composeOver(Canvas& scene, Canvas& layer, const PixelRect& area) const;
  /// For a lit run drawn straight into a clear canvas: lights the canvas's own pixels in `area`
  /// over an opaque background and gives every other pixel the background. The same pixels as
  /// filling a scene with the background and composing this canvas over it as the layer, with
  /// one canvas and one pass.
  void composeOverBackground(Canvas& canvas, std::uint32_t background, const PixelRect& area) const;
  /// Makes a whole canvas transparent for a lit run drawn straight into it.
  static void clearForRun(Canvas& canvas);

 private:
  void compose(Canvas& scene, Canvas* layer, const PixelRect& area, const std::uint32_t* background) const;

  int cw_ = 0, ch_ = 0, cell_ = 1;
  Vec3 ambient_{0.0f};
  std::vector<float> r_, g_, b_;  // one plane per channel, so a row of blocks is worked at once
  std::vector<int> lo_, hi_;      // per row of blocks: the span [lo, hi] point lights reached (empty: lo > hi)
};

}  // namespace qb
