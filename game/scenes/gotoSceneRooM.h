#pragma once
// The menu's training-room control: loads scene 1.
#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class gotoSceneRooM : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The training room's build index.
  static constexpr int kTrainingScene = 1;
  /// Loads the training room.
  void ChangeScene();
};

}  // namespace game
