#pragma once
// Builds a Tiled map under its object when it is created: terrain and platform colliders,
// and the templates placed by the map's objects (see TiledMapData for the rules). The tile
// layers stay here for drawing.
#include <vector>

#include "engine/core/Component.h"
#include "engine/tiled/TiledMapData.h"

namespace qb {

class GameObject;

class TiledMap : public Component {
 public:
  /// The map (a .tmj path in the asset folders); read and checked when the field is set.
  TiledMapRef map;

  /// The map's data, or nullptr when no map is set.
  const TiledMapData* data() const { return map.data.get(); }
  /// The tile layers to draw, placed in this object's own frame.
  const std::vector<MapTileLayer>& tileLayers() const;

  void awake() override;

 private:
  bool built_ = false;
};

/// Creates a map's terrain, platforms and objects as children of `root` (positions in its
/// frame). Throws DataError when a placed template fails to build.
void buildTiledMap(const TiledMapData& map, GameObject& root);

}  // namespace qb
