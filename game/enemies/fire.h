#pragma once
// The witch's fireball: it flies along its own right axis, hurts the character's body once for
// 10 and bursts; a swinging weapon (or any collider tagged "BigRoom") bursts it too; other
// colliders do not stop it. Unspent, it vanishes without a burst after 5 s.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/enemies/IDamageable.h"

namespace qb {
class Collider;
class ComponentRegistry;
class Rigidbody;
}  // namespace qb

namespace game {

class fire : public qb::Component, public IDamageable {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Seconds an unspent fireball lives.
  static constexpr float kLifetime = 5.0f;
  /// Half its size, world units: how far ahead of its centre it meets a wall.
  static constexpr float kRadius = 0.08f;

  float heath = 1.0f;
  /// Flight speed, units per second.
  float speed = 10.0f;
  qb::Handle<qb::Rigidbody> rb;
  /// Damage dealt to the character, whatever the stage.
  int dame = 10;
  qb::Handle<IDamageable> damageable;

  /// Takes health; at 0 or less it bursts (dark red and ochre pixels) and goes.
  void Damage(float dame) override;
  /// Removes the fireball.
  void KillMe();

  void start() override;
  void fixedUpdate() override;
  void onTriggerEnter(qb::Collider& other) override;
};

}  // namespace game
