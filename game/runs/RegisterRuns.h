#pragma once
// Registers the run history's components: the tracker and the RECORDS screen (the
// seed line and the timer toggle are registered with the HUD and the settings they sit in).
namespace qb {
class ComponentRegistry;
}

namespace game {

void registerRunsComponents(qb::ComponentRegistry& registry);

}  // namespace game
