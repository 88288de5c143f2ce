#pragma once
// The guide course: shows its hint while the character stands in the hint's strip at the foot of
// the climb, and once the character has climbed above height 17 loads the hub.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {
class ComponentRegistry;
class GameObject;
}  // namespace qb

namespace game {

class showGuide : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The hint's strip, world units (both ends excluded), and the height below which it shows.
  static constexpr float kHintLeft = -2.5f, kHintRight = -2.0f, kHintBelow = 0.0f;
  /// Height (world units) above which the course ends in the hub.
  static constexpr float kExitHeight = 17.0f;
  static constexpr int kHubScene = 4;

  /// The guide hint to show and hide.
  qb::Handle<qb::GameObject> guide;

  void fixedUpdate() override;
};

}  // namespace game
