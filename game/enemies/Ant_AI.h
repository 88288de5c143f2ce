#pragma once
// The ant: a small walker that wakes when the character's body enters its area, walks at it at
// 1 unit/s while it stays, and bites for 5 whenever its position comes within 0.4 units of the
// character's in both x and y, at most every 0.5 s. It stops the moment the character leaves.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "game/enemies/IDamageable.h"

namespace qb {
class Collider;
class ComponentRegistry;
class Rigidbody;
}  // namespace qb

namespace game {

class Ant_AI : public qb::Component, public IDamageable {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Walking speed, units/s; the bite box's half-size, world units; the bite and its cooldown.
  static constexpr float kSpeed = 1.0f;
  static constexpr float kReach = 0.4f;
  static constexpr float kBite = 5.0f;
  static constexpr float kCooldown = 0.5f;
  static constexpr float kHalfTurn = 180.0f;

  qb::Handle<qb::Rigidbody> rb;
  qb::Handle<qb::Animator> animator;
  bool movingRight = true;
  /// The last walking step, in the ant's own frame.
  qb::Vec3 vec{0.0f};
  /// The character's position, copied every physics step.
  qb::Vec3 pos{0.0f};
  float heath = 20.0f;
  /// The character is in the area and the ant walks.
  bool walk = false;
  /// A bite happened less than 0.5 s ago.
  bool locker = false;
  bool isdead = false;
  /// What is left at the death: its death animation (scene data, may be empty).
  qb::TemplateRef remains;

  void Damage(float dame) override;
  void EnAir();
  void EnATK() { locker = false; }
  void flip();
  float currentHeath() const { return heath; }

  void start() override;
  void fixedUpdate() override;
  void onTriggerEnter(qb::Collider& other) override;
  void onTriggerExit(qb::Collider& other) override;

 private:
  void setWalk(bool on);
};

}  // namespace game
