#pragma once
// The damage contract: whatever can be hurt (the character, enemies, chests, the witch's
// fireball) takes an amount of health points through Damage. A dealer finds the receiver on the
// scene object of the collider it touched.
#include "engine/core/GameObject.h"

namespace game {

class IDamageable {
 public:
  virtual ~IDamageable() = default;
  /// Takes `dame` health points; no result.
  virtual void Damage(float dame) = 0;
};

/// The receiver on an object (the first component that takes damage), or nullptr.
inline IDamageable* damageableOn(qb::GameObject& go) { return go.getComponent<IDamageable>(); }

}  // namespace game
