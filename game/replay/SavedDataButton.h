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
  void onEnable() override;
  void onDisable() override;
  /// Opens the page's panel.
  void Open();
};

/// Registers the class and its operation; in a page, also what the panel calls.
void registerSavedDataButton(qb::ComponentRegistry& registry);

}  // namespace game
