#pragma once
// The settings screen's "Saved data" button: in a browser page it opens the page's panel that
// exports the save and the last replay and imports one; elsewhere it hides itself (a desktop
// player has the data folder itself).
#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class SavedDataButton : public qb::Component {
 public:
  void awake() override;
  /// Opens the page's panel (the button's operation).
  void Open();
};

/// Registers the class and its operation; in a page, also what the panel calls.
void registerSavedDataButton(qb::ComponentRegistry& registry);

}  // namespace game
