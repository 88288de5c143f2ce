#pragma once
// A small health holder that scene objects may carry: whole-number health, removed at 0 or
// less. It is not a damage receiver, so no weapon reaches it.
#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class Enemy : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Remaining health, health points.
  int heath = 100;
  /// Subtracts `Dam` (a negative amount raises the health), then checks.
  void TakeDamage(int Dam);
  /// Removes the object when the health is 0 or less.
  void Check();
};

}  // namespace game
