#pragma once
// A spawn point remover: for its first 0.2 s it removes every room spawn point that enters its
// area (one pointing into the room it belongs to), then removes itself.
#include "engine/core/Component.h"

namespace qb {
class Collider;
class ComponentRegistry;
}  // namespace qb

namespace game {

class DestroyOnColider : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  void KillMe();

  void start() override;
  void onTriggerEnter(qb::Collider& other) override;
};

}  // namespace game
