#pragma once
// The drawable side of a map's tile layers: the grid of tile ids with their flips, and the
// tilesets that say where each tile's picture is. The render module draws from these.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace qb {

/// What a tile does for collisions (tile property "collision", else the tileset's, else solid).
enum class TileCollision : std::uint8_t { None, Solid, OneWay };

/// Flip bits of a tile as maps store them in the top bits of its id.
enum TileFlip : std::uint8_t {
  kTileFlipHorizontal = 8,  // 0x80000000
  kTileFlipVertical = 4,    // 0x40000000
  kTileFlipDiagonal = 2,    // 0x20000000
  kTileRotate120 = 1        // 0x10000000 (hexagonal maps)
};

struct Tileset {
  /// Global id of the first tile.
  std::uint32_t firstGid = 1;
  std::string name;
  /// The tileset image, relative to the asset folders ("" for a collection of single images).
  std::string image;
  /// Tile size, pixels.
  int tileWidth = 16, tileHeight = 16;
  int columns = 0, tileCount = 0, margin = 0, spacing = 0;
  /// A tile of a collection of single images.
  struct TileImage {
    /// Image path in the asset folders.
    std::string path;
    /// Image size, pixels.
    int width = 0, height = 0;
  };
  /// Single-image tiles of a collection: local id -> image.
  std::map<int, TileImage> tileImages;
  /// Collision kind of every tile without its own.
  TileCollision defaultCollision = TileCollision::Solid;
  /// Tiles with their own collision kind: local id -> kind.
  std::map<int, TileCollision> collisions;
  /// The game's picture of a tile (tile property "sprite", an atlas sprite ref): local id -> ref.
  std::map<int, std::string> sprites;

  TileCollision collisionOf(int localId) const {
    auto it = collisions.find(localId);
    return it == collisions.end() ? defaultCollision : it->second;
  }
};

/// Where a tile's picture is.
struct TileSource {
  const Tileset* tileset = nullptr;
  /// Image path in the asset folders.
  std::string image;
  /// Source rectangle in the image, pixels (x, y from the image's top left, width, height).
  int x = 0, y = 0, width = 0, height = 0;
};

struct MapTileLayer {
  std::string name;
  /// Size in tiles.
  int width = 0, height = 0;
  /// Top-left corner of the layer in the map object's own frame, world units.
  Vec2 origin{0.0f};
  /// Size of one cell, world units.
  Vec2 tileSize{0.4f};
  float opacity = 1.0f;
  /// Shown in the editor (hidden layers still collide; drawing skips them).
  bool visible = true;
  /// Tile ids (flip bits cleared, 0 = empty), row-major, top row first.
  std::vector<std::uint32_t> gids;
  /// Flip bits of each cell (TileFlip values).
  std::vector<std::uint8_t> flips;
  /// The map's tilesets, by increasing first id.
  std::shared_ptr<const std::vector<Tileset>> tilesets;
  /// The layer's own properties from the map (name -> value).
  nlohmann::json properties = nlohmann::json::object();

  /// Tile id at a cell (0 outside the layer or when empty).
  std::uint32_t at(int col, int row) const {
    return col >= 0 && row >= 0 && col < width && row < height ? gids[static_cast<size_t>(row * width + col)] : 0u;
  }
  /// Centre of a cell in the map object's own frame, world units.
  Vec2 cellCentre(int col, int row) const {
    return origin + Vec2((static_cast<float>(col) + 0.5f) * tileSize.x, -(static_cast<float>(row) + 0.5f) * tileSize.y);
  }
  /// Where a tile id's picture is; nothing for 0 or an id of no tileset.
  std::optional<TileSource> source(std::uint32_t gid) const;
};

/// The tileset a global tile id belongs to, or nullptr.
const Tileset* tilesetOf(const std::vector<Tileset>& sets, std::uint32_t gid);

}  // namespace qb
