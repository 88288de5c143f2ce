#pragma once
// A pool of lava: whatever falls in is finished at once. The character and enemies die through
// the damage contract (9999999, more than any health in the game), once, on entering; anything
// else that enters (a dropped weapon, a dream, a projectile, a pixel) is removed, except the
// character's own other parts. A trigger area of an object that has a solid body (a sensing
// area) is not the object and is ignored.
#include "engine/core/Component.h"

namespace qb {
class Collider;
class ComponentRegistry;
}  // namespace qb

namespace game {

class lava : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The damage of falling in, health points.
  static constexpr float kBurn = 9999999.0f;

  void onTriggerEnter(qb::Collider& other) override;
};

}  // namespace game
