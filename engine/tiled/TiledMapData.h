#pragma once
// A Tiled map (.tmj, JSON with CSV tile data, as Tiled 1.8 saves it) read into what the game
// needs: drawable tile layers, merged colliders, and object nodes that place templates.
//
// Coordinates: maps count pixels from the top left with y growing downward; the game counts
// world units with y growing upward, 40 pixels to the unit (a 16 px tile is 0.4 units). The map
// properties "anchorX" and "anchorY" (pixels, default 0) name the map point that sits at the
// map object's position.
//
// Tile layers: every non-empty tile is solid unless its tile property "collision" (or its
// tileset's property "collision") says "oneway" or "none". Connected solid tiles become one
// outline (an EdgeCollider loop per boundary) on a child object named after the layer; each row
// run of one-way tiles becomes a child object with a BoxCollider and a PlatformEffector. Layer
// properties: "collision" (false: draw only), "layer" and "tag" of the solid terrain object
// (default: the layer named "Terrain", "Untagged"), "oneWayLayer" and "oneWayTag" of the
// platforms (default: the layer named "Platform", "Untagged"), "friction" (default 0.4).
//
// Object layers: each object places a copy of a template at its point (a point object's point,
// or the centre of a rectangle, ellipse or tile), turned by its rotation, facing left when a tile
// object is flipped horizontally. The template is the "template" property (a path in the asset
// folders, or a file property relative to the map) or else the object's kind (Tiled's "type", or
// "class" in later versions): a kind without ".json" means templates/<kind>.json. Properties
// "Component.field" (or "Child:Component.field") override fields of the copy; "tag", "layer" and
// "active" set the copy's own; a string value starting with '[' or '{' is read as JSON (for
// vectors). An object with neither template nor kind becomes an empty object with its name.
// Objects from Tiled templates (.tj) take the template's values under their own. Editor
// visibility does not matter: hidden layers still collide and hidden objects are still placed
// (drawing reads MapTileLayer::visible).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FieldTraits.h"
#include "engine/core/Math.h"
#include "engine/tiled/MapTileLayer.h"

namespace qb {

/// Map pixels per world unit.
constexpr float kMapPixelsPerUnit = 40.0f;

struct TiledMapData {
  /// The solid tiles of one layer as outlines.
  struct Terrain {
    /// Object name (the tile layer's name).
    std::string name;
    int layer = 0;
    std::string tag = "Untagged";
    float friction = 0.4f;
    /// Closed outlines in the map object's frame, world units, solid on the left of each.
    std::vector<std::vector<Vec2>> loops;
  };
  /// One row run of one-way tiles.
  struct Platform {
    std::string name;
    int layer = 0;
    std::string tag = "Untagged";
    float friction = 0.4f;
    /// Centre in the map object's frame, and full size, world units.
    Vec2 centre{0.0f}, size{0.0f};
  };

  /// The file it was read from.
  std::string path;
  /// Map size in tiles, and tile size in pixels.
  int width = 0, height = 0, tileWidth = 16, tileHeight = 16;
  std::shared_ptr<const std::vector<Tileset>> tilesets;
  std::vector<MapTileLayer> tileLayers;
  std::vector<Terrain> terrain;
  std::vector<Platform> platforms;
  /// Template-style nodes (World::createFromNode) placing the objects, positions in the map
  /// object's frame; already checked against the templates and the component registry.
  std::vector<nlohmann::json> objects;
  /// The map's own properties (name -> value).
  nlohmann::json properties = nlohmann::json::object();

  /// Reads and checks a map file (a path in the asset folders). Throws DataError naming the
  /// file and the problem.
  static std::shared_ptr<const TiledMapData> load(const std::string& path);
  /// Reads a map from parsed JSON; `path` names it in messages and anchors its relative paths.
  static std::shared_ptr<const TiledMapData> fromJson(const nlohmann::json& doc, const std::string& path);
  /// The cached copy, or loads it. Throws DataError.
  static std::shared_ptr<const TiledMapData> get(const std::string& path);
  /// Forgets every cached map, and the tilesets and object templates read for them.
  static void clearCache();
};

/// A map named by a field: the path from data, loaded and checked when the field is read.
struct TiledMapRef {
  std::string path;
  std::shared_ptr<const TiledMapData> data;
  explicit operator bool() const { return data != nullptr; }
};

template <>
struct FieldTraits<TiledMapRef> {
  static std::string name() { return "map"; }
  /// A .tmj path in the asset folders, or null for none.
  static void read(const nlohmann::json& j, TiledMapRef& out, RefResolver&);
};

}  // namespace qb
