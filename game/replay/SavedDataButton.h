#pragma once
// The settings screen's way to the page's "Saved data" panel (exporting the save and the last
// replay, importing one): while the settings panel shows, the page shows its own thumb-sized
// Saved data button beside it. Nothing on a desktop (its player has the data folder itself).
#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class SavedDataButton : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  void onEnable() override;
  void onDisable() override;
  /// Opens the page's panel.
  void Open();
};

}  // namespace game
