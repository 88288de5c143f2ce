#pragma once
// Registers the dungeon's component classes.
namespace qb {
class ComponentRegistry;
}

namespace game {

void registerDungeonComponents(qb::ComponentRegistry& registry);

}  // namespace game
