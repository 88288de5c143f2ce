#pragma once
// A door out of a scene (the training room's way back to the title): the character standing in
// its area for a moment, or a tap on it, loads the scene it leads to. Nothing else is touched:
// the save, the bank and the run's balance stay as they are.
#include "engine/core/Component.h"

namespace qb {
class Collider;
class ComponentRegistry;
}  // namespace qb

namespace game {

class ExitDoor : public qb::Component {
 public:
  /// Build index the door leads to.
  int scene = 0;
  /// Seconds the character stands in the doorway before it leaves (a run past it does not).
  float standSeconds = 0.5f;

  /// Leaves through the door (a tap, or the stand in the doorway).
  void Leave();
  /// The character's time in the doorway so far, seconds.
  float stood() const { return stood_; }

  void onTriggerStay(qb::Collider& other) override;
  void onTriggerExit(qb::Collider& other) override;
  void onTapped() override { Leave(); }

 private:
  float stood_ = 0.0f;
  bool left_ = false;
};

/// Registers ExitDoor, its fields and Leave.
void registerExitDoorClass(qb::ComponentRegistry& registry);

}  // namespace game
