/*
 * Ties the data name "TiledMap" to its component, with one settable field, "map".
 */
#include "engine/tiled/RegisterTiled.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/tiled/TiledMap.h"

namespace qb {

void registerTiledComponents(ComponentRegistry& r) { r.add<TiledMap>("TiledMap").field("map", &TiledMap::map); }

}  // namespace qb
