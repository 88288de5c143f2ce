#pragma once
// The floor under the world: a wide trigger below the stage that returns a character who fell
// out of the rooms to the entry room's floor, at rest.
#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class WorldFloor : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Height of the character's centre above the floor it is set down on, world units.
  float standHeight = 0.225f;
  /// Characters returned so far (the stage inspector and tests read it).
  int returned = 0;

  void onTriggerEnter(qb::Collider& other) override;
};

}  // namespace game
