#pragma once
// Sprite atlases compiled from the pixel-art sources: "atlases/<atlas>.json" beside its PNG.
//   { "image": "atlases/<atlas>.png", "pixelsPerUnit": 40,
//     "sprites": { "<name>": { "frames": [ {"x":0,"y":0,"w":16,"h":16} ], "pivot": [8, 16] } } }
// The pivot is in pixels from the frame's top-left (x right, y down).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace qb {

class Atlas;
struct TexelInk;

/// One frame of a sprite: its pixel rectangle in the atlas image and its pivot.
struct SpriteFrame {
  const Atlas* atlas = nullptr;
  int x = 0, y = 0, w = 0, h = 0;       ///< pixels in the atlas image
  float pivotX = 0, pivotY = 0;         ///< pixels from the frame's top-left, y down
  int index = 0;                        ///< frame number within its sprite
  std::uint32_t seed = 0;               ///< per-sprite value for noise patterns (same for every frame)
  bool sliced = false;                  ///< has 9-slice insets (stretchable panels)
  int slice[4] = {0, 0, 0, 0};          ///< left, top, right, bottom insets, pixels
  std::shared_ptr<const TexelInk> ink;  ///< where its rows have ink, for the rasteriser
  /// World size of the frame, world units.
  Vec2 worldSize() const;
};

/// A sprite: its frames in order.
struct SpriteInfo {
  std::string name;
  std::vector<SpriteFrame> frames;
};

/// The atlas image as 32-bit ARGB pixels (straight alpha), row by row from the top.
struct AtlasImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

class Atlas {
 public:
  /// Builds an atlas from its description and image; throws DataError naming `source` when the
  /// description is malformed or a frame lies outside the image.
  static std::unique_ptr<Atlas> fromJson(const std::string& name, const nlohmann::json& j, AtlasImage image,
                                         const std::string& source);
  const std::string& name() const { return name_; }
  /// Pixels per world unit (40 for the game's art).
  float pixelsPerUnit() const { return ppu_; }
  const AtlasImage& image() const { return image_; }
  /// A sprite by name, or nullptr.
  const SpriteInfo* sprite(const std::string& name) const;
  const std::map<std::string, SpriteInfo>& sprites() const { return sprites_; }
  /// Unique per loaded atlas (textures made from it are cached under this id).
  std::uint32_t id() const { return id_; }

 private:
  std::string name_;
  float ppu_ = 40.0f;
  AtlasImage image_;
  std::map<std::string, SpriteInfo> sprites_;
  std::uint32_t id_ = 0;
};

/// Process-wide cache of atlases, loaded on first use through the asset roots.
class AtlasLibrary {
 public:
  static AtlasLibrary& global();
  /// The atlas, loading "atlases/<name>.json" on first use; nullptr when missing or bad (logged
  /// once per name, with the file and the problem).
  const Atlas* get(const std::string& name);
  /// Adds (or replaces) an atlas built in memory (tests, benchmarks, generated art).
  const Atlas* add(std::unique_ptr<Atlas> atlas);
  /// Loads an atlas from a description file path (relative to the asset roots or absolute).
  /// Throws DataError naming the file and the problem.
  static std::unique_ptr<Atlas> loadFile(const std::string& name, const std::string& jsonPath);
  /// Forgets every atlas (cached sprite references re-resolve).
  void clear();
  /// Draws the sprites of atlas `atlas` from atlas `look` wherever `look` has a sprite of the
  /// same name (with enough frames); the others still come from `atlas`. An empty `look` ends
  /// it. One look per atlas at a time (a dungeon stage's tileset, for instance).
  void setLook(const std::string& atlas, const std::string& look);
  /// The look atlas set for `atlas`, or "".
  const std::string& lookOf(const std::string& atlas) const;
  /// Bumped whenever atlases are added, replaced or cleared; never 0.
  std::uint32_t generation() const { return generation_; }
  /// Logs a problem once per key (missing sprites, missing atlases).
  static void warnOnce(const std::string& key, const std::string& message);

 private:
  std::map<std::string, std::unique_ptr<Atlas>> atlases_;
  std::map<std::string, bool> failed_;
  std::map<std::string, std::string> looks_;
  std::uint32_t generation_ = 1;
};

}  // namespace qb
