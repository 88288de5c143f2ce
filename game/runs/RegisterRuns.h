#pragma once
// Registers the run history's components: the tracker, the seed label and the RECORDS screen.
namespace qb {
class ComponentRegistry;
}

namespace game {

void registerRunsComponents(qb::ComponentRegistry& registry);

}  // namespace game
