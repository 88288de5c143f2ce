/*
 * Turns loaded map data into child objects of the map's object. When the component awakes it
 * builds once: terrain edges first, then one-way platforms, then drawable tile grids, and last the
 * objects placed in the map. Positions are local to the root, so the whole map follows it.
 */
#include "engine/tiled/TiledMap.h"

#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/physics/PlatformEffector.h"
#include "engine/render/TileLayer.h"

namespace qb {

const std::vector<MapTileLayer>& TiledMap::tileLayers() const {
  // A static empty list gives the returned reference something lasting to refer to when no map is
  // set.
  static const std::vector<MapTileLayer> none;
  return map.data ? map.data->tileLayers : none;
}

void TiledMap::awake() {
  if (built_ || !map.data) return;
  // Set before building, so a failed build is not tried again and can't duplicate the children it
  // had already made.
  built_ = true;
  try {
    buildTiledMap(*map.data, gameObject());
  } catch (const DataError& e) {
    log::error("map ", map.path, " on '", gameObject().name(), "': ", e.what());
  }
}

void buildTiledMap(const TiledMapData& map, GameObject& root) {
  World& w = root.world();
  for (const TiledMapData::Terrain& t : map.terrain) {
    GameObject& g = w.createObject(t.name, &root);
    g.setLayer(t.layer);
    g.setTag(t.tag);
    for (const auto& loop : t.loops) {
      auto& e = g.addComponent<EdgeCollider>();
      e.setLoop(true);
      e.setPoints(loop);
      e.setFriction(t.friction);
    }
  }
  for (const TiledMapData::Platform& p : map.platforms) {
    GameObject& g = w.createObject(p.name, &root);
    g.setLayer(p.layer);
    g.setTag(p.tag);
    g.transform().setLocalPosition(Vec3(p.centre, 0.0f));
    auto& b = g.addComponent<BoxCollider>();
    b.setSize(p.size);
    b.setFriction(p.friction);
    g.addComponent<PlatformEffector>();
  }
  // Visible tile layers are drawn with the game's own atlas pictures (the tileset's "sprite"
  // property), so the map shows exactly the pixels the art sources hold.
  int order = 0;
  for (const MapTileLayer& layer : map.tileLayers) {
    // Skipped layers use up a number too, so hiding one layer leaves the draw order of the others
    // as it was.
    const int o = order++;
    if (!layer.visible || !layer.tilesets) continue;
    std::vector<SpriteRef> tiles(layer.gids.size());
    bool any = false;
    for (size_t i = 0; i < layer.gids.size(); ++i) {
      const std::uint32_t gid = layer.gids[i];
      const Tileset* ts = gid ? tilesetOf(*layer.tilesets, gid) : nullptr;
      if (!ts) continue;
      // Sprites are keyed by local id: with a first id of 101, tile 105 looks up 4.
      auto it = ts->sprites.find(static_cast<int>(gid - ts->firstGid));
      if (it == ts->sprites.end()) continue;
      tiles[i] = SpriteRef(it->second);
      any = true;
    }
    // A layer whose tiles name no sprite gets no object at all.
    if (!any) continue;
    GameObject& g = w.createObject(layer.name.empty() ? std::string("Tiles") : layer.name, &root);
    g.transform().setLocalPosition(Vec3(layer.origin, 0.0f));
    auto& t = g.addComponent<TileLayer>();
    // The size must come before the tiles, since resizing clears the cells.
    t.setSize(layer.width, layer.height);
    t.tileSize = layer.tileSize.x;
    t.setTiles(std::move(tiles));
    t.flips.assign(layer.gids.size(), 0);
    // Map flip bits differ from the drawing ones: a stored 12 (8 + 4) becomes FlipX | FlipY = 3.
    // Cells without a stored flip keep 0.
    for (size_t i = 0; i < layer.flips.size() && i < t.flips.size(); ++i)
      t.flips[i] = static_cast<std::uint8_t>(((layer.flips[i] & kTileFlipHorizontal) ? TileLayer::FlipX : 0) |
                                             ((layer.flips[i] & kTileFlipVertical) ? TileLayer::FlipY : 0));
    t.color.a = layer.opacity;
    t.order = o;
    // A layer's own properties override the defaults, so "order" replaces the number from its
    // place in the map; values of the wrong type are ignored.
    if (auto it = layer.properties.find("sortingLayer"); it != layer.properties.end() && it->is_string())
      t.sortingLayer = it->get<std::string>();
    if (auto it = layer.properties.find("order"); it != layer.properties.end() && it->is_number_integer())
      t.order = it->get<int>();
  }
  for (const nlohmann::json& node : map.objects) w.createFromNode(node, map.path, &root);
}

}  // namespace qb
