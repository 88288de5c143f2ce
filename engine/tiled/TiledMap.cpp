#include "engine/tiled/TiledMap.h"

#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/physics/PlatformEffector.h"

namespace qb {

const std::vector<TileLayer>& TiledMap::tileLayers() const {
  static const std::vector<TileLayer> none;
  return map.data ? map.data->tileLayers : none;
}

void TiledMap::awake() {
  if (built_ || !map.data) return;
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
      e.loop = true;
      e.points = loop;
      e.friction = t.friction;
    }
  }
  for (const TiledMapData::Platform& p : map.platforms) {
    GameObject& g = w.createObject(p.name, &root);
    g.setLayer(p.layer);
    g.setTag(p.tag);
    g.transform().setLocalPosition(Vec3(p.centre, 0.0f));
    auto& b = g.addComponent<BoxCollider>();
    b.size = p.size;
    b.friction = p.friction;
    g.addComponent<PlatformEffector>();
  }
  for (const nlohmann::json& node : map.objects) w.createFromNode(node, map.path, &root);
}

}  // namespace qb
