#pragma once
// Removes its object 0.5 s after the object's first frame (through the delayed call killme).
#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
}  // namespace qb

namespace game {

class destroySelfAffter05s : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Seconds from the first frame to the removal.
  static constexpr float kDelay = 0.5f;

  /// Removes the object (delayed call).
  void killme();

  void start() override;
};

}  // namespace game
