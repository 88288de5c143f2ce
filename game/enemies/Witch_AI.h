#pragma once
// The witch: a standing caster. While the character's body is in her area she turns toward it
// and begins a cast every 0.5 to 2 s; the fireball leaves her fire point 0.757 s after the cast
// began, wherever the character then is. Her art and fire point face the world's left at
// rotation 0, so she turns in the opposite sense to the other enemies.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Template.h"
#include "game/enemies/IDamageable.h"

namespace qb {
class Collider;
class ComponentRegistry;
class GameObject;
}  // namespace qb

namespace game {

class Witch_AI : public qb::Component, public IDamageable {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Seconds from the start of a cast to the fireball.
  static constexpr float kCast = 0.757f;
  /// Half turn, degrees.
  static constexpr float kHalfTurn = -180.0f;

  float heath = 35.0f;
  qb::Handle<qb::Animator> animator;
  /// The fireball (scene data; carries `fire`).
  qb::TemplateRef FireBall;
  /// Where fireballs appear; its rotation gives their direction (scene data).
  qb::Handle<qb::GameObject> firePoint;
  /// Facing in the witch's own sense: true while the character is on her left.
  bool movingRight = true;
  /// The cast latch.
  bool atkAllow = true;
  bool isdeadd = false;
  /// What is left at the death: its death animation (scene data, may be empty).
  qb::TemplateRef remains;

  void Damage(float dame) override;
  void EnAtk() { atkAllow = true; }
  /// Launches a fireball at the fire point's pose.
  void doATK();
  void flip();
  /// Health left, health points.
  float currentHeath() const { return heath; }

  void start() override;
  void onTriggerStay(qb::Collider& other) override;
};

}  // namespace game
