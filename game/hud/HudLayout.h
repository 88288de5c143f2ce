#pragma once
// Puts the player's controls layout (ControlsLayout, kept in the preferences) on the HUD it sits
// on, before the HUD's first frame, and again whenever the layout editor stores a new one.
#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class HudLayout : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Reads the stored layout and places the controls.
  void Apply();
  /// Every HUD of the world takes the stored layout again.
  static void applyEverywhere(qb::World& world);

  void start() override { Apply(); }
};

}  // namespace game
