#pragma once
// Makes the map component creatable by name from data.
namespace qb {

class ComponentRegistry;

/// Registers TiledMap (field "map").
void registerTiledComponents(ComponentRegistry& registry);

}  // namespace qb
