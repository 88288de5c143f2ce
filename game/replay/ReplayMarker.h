#pragma once
// The "REPLAY" mark over a run being played again, at the top of the screen, and the way out:
// Escape, a pad's B or Back, or a phone's back button leaves the replay.
#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/Gui.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class ReplayMarker : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// What leaving does (the command quits; inside the game the player's game comes back).
  std::function<void()> onLeave;

  void awake() override;
  void onDestroy() override;
  void onGui() override;

 private:
  int listener_ = 0;
  bool left_ = false;
};

}  // namespace game
