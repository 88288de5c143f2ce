#pragma once
// The ground mover: moves the character's 2D body along the ground. Every physics step it
// probes a tiny circle at the feet for ground and notes whether the body is at vertical rest;
// on request from the movement controller it eases the horizontal velocity toward a target and
// starts jumps. It never turns the character (facing belongs to the movement controller).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace qb {
class ComponentRegistry;
class GameObject;
class Rigidbody;
}  // namespace qb

namespace game {

class CharacterController2D : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Radius of the ground probe, world units.
  static constexpr float k_GroundedRadius = 0.02f;
  /// Longest smoothing time the scene may give, seconds (the field's editable range is 0 to this).
  static constexpr float kMaxMovementSmoothing = 0.3f;

  /// Whether Move steers the body while the probe finds no ground (knockbacks turn it off).
  bool m_AirControl = false;
  /// Layers the ground probe tests.
  qb::LayerMask m_WhatIsGround;
  /// The body's vertical velocity was exactly 0 at the last physics step.
  bool MyGround = false;
  /// The ground probe found ground at the last physics step.
  bool m_Grounded = false;
  /// Centre of the ground probe, at the character's feet.
  qb::Handle<qb::GameObject> groundpos;

  /// Steers the horizontal velocity toward `move` x 10 units/s and starts a jump when asked,
  /// grounded and at vertical rest. `move` is the move command times the physics step.
  void Move(float move, bool jump);

  /// Upward force of a jump (kg x units/s^2, continuous mode).
  float jumpForce() const { return m_JumpForce; }
  /// Smoothing time of the horizontal velocity, seconds.
  float movementSmoothing() const { return m_MovementSmoothing; }

  void awake() override;
  void fixedUpdate() override;

 private:
  friend void registerCharacterController2DClass(qb::ComponentRegistry&);
  float m_JumpForce = 400.0f;
  float m_MovementSmoothing = 0.05f;
  qb::Handle<qb::Rigidbody> body_;
  qb::Vec3 m_Velocity{0.0f};
};

}  // namespace game
