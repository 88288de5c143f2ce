#pragma once
// A door out of a scene (the training room's way back to the title): in its doorway the
// pick-up button shows (the door wears the "NPC" tag, like a character to talk to), and a press
// of it, or a tap on the door, loads the scene it leads to. Standing or fighting in the doorway
// leaves nothing. Nothing else is touched: the save, the bank and the run's balance stay as
// they are.
#include "engine/core/Component.h"

namespace qb {
class Collider;
class ComponentRegistry;
}  // namespace qb

namespace game {

class ExitDoor : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Build index the door leads to.
  int scene = 0;

  /// Leaves through the door (a tap, or the pick-up button in the doorway).
  void Leave();
  /// The character stands in the doorway.
  bool inDoorway() const { return inDoorway_; }

  void start() override;
  void onTriggerEnter(qb::Collider& other) override;
  void onTriggerExit(qb::Collider& other) override;
  void onTapped() override { Leave(); }

 private:
  bool inDoorway_ = false;
  bool left_ = false;
};

}  // namespace game
