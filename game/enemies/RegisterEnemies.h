#pragma once
// Registers the enemy component classes: the skeletons, the training room's skeleton spawner and
// the small health holder Enemy.
namespace qb {
class ComponentRegistry;
}

namespace game {

void registerEnemiesComponents(qb::ComponentRegistry& registry);

}  // namespace game
