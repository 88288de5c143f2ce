#pragma once
namespace qb {
class ComponentRegistry;
}

namespace game {

/// Registers the hub's cutscene classes: FirstTimeOnPeaLand, PlayerComeFishStop and
/// PlayerComeToMouseWhale.
void registerScenesComponents(qb::ComponentRegistry& registry);

}  // namespace game
