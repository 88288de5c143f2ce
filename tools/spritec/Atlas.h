#pragma once
// Packing sprites into one atlas image and describing it for the game.
#include <string>
#include <vector>

#include "tools/spritec/SpriteSource.h"

namespace qb::spritec {

/// An RGBA image, row-major, top row first.
struct Image {
  int w = 0;
  int h = 0;
  std::vector<Rgba> px;

  Image() = default;
  Image(int width, int height, Rgba fill = {})
      : w(width), h(height), px(static_cast<std::size_t>(width) * height, fill) {}
  Rgba& at(int x, int y) { return px[static_cast<std::size_t>(y) * w + x]; }
  Rgba at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

/// A rectangle in pixels, x right and y down from the top-left.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

/// One sprite placed in the atlas.
struct AtlasSprite {
  Sprite sprite;
  std::vector<Rect> frames;  ///< where each frame sits in the atlas image
};

/// Pixels of art per world unit: 16 px tiles are 0.4 units.
inline constexpr int kPixelsPerUnit = 40;

struct Atlas {
  std::string name;
  Image image;
  std::vector<AtlasSprite> sprites;  ///< by name
};

/// Packs every sprite of every file of one atlas. Frames are separated from each other and
/// from the image's edge by 1 px of transparency so filtering never bleeds a neighbour in.
/// Throws SpriteError at the second definition when two sprites share a name.
Atlas packAtlas(const std::string& name, std::vector<Sprite> sprites);

/// The atlas description: image path (relative to the asset roots), pixels per unit, and
/// per sprite its frame rectangles, pivot (pixels from the frame's top-left, y down) and
/// optional 9-slice insets.
std::string atlasJson(const Atlas& atlas);

}  // namespace qb::spritec
