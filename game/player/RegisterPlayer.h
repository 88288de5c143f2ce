#pragma once
// Registers the character's component classes: the ground mover, the movement controller and the
// vitals (and, until the HUD registers its own classes, the HUD inventory they call).
namespace qb {
class ComponentRegistry;
}

namespace game {

void registerPlayerComponents(qb::ComponentRegistry& registry);

}  // namespace game
