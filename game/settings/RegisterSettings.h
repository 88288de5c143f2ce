#pragma once
namespace qb {
class ComponentRegistry;
}

namespace game {

/// Registers the settings classes: GameManager, setting and setting_button.
void registerSettingsComponents(qb::ComponentRegistry& registry);

}  // namespace game
