#pragma once
// Registers the attack controller and the projectiles it fires (arrows, bullets, pellets).
namespace qb {
class ComponentRegistry;
}

namespace game {

void registerAttackComponents(qb::ComponentRegistry& registry);

}  // namespace game
