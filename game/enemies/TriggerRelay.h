#pragma once
// Sits on a sensing area that hangs from an enemy as a child object (its own layer, untagged) and
// passes the area's trigger reports on to the enemy's components, so the enemy notices the
// character through a wide area while weapons, blasts and lava meet only its body.
#include "engine/core/Component.h"

namespace qb {
class Collider;
class ComponentRegistry;
}  // namespace qb

namespace game {

class TriggerRelay : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  void onTriggerEnter(qb::Collider& other) override;
  void onTriggerStay(qb::Collider& other) override;
  void onTriggerExit(qb::Collider& other) override;

 private:
  template <class F>
  void relay(F&& call);
};

}  // namespace game
