#pragma once
// Removes its object `time` seconds after its first frame (through the timed routine destroy).
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace qb {
class ComponentRegistry;
}  // namespace qb

namespace game {

class destroyAfterTime : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Seconds from the first frame to the removal (scene data).
  float time = 0.0f;

  /// Waits `time` seconds, then removes the object.
  qb::Routine destroy();

  void start() override;
};

}  // namespace game
