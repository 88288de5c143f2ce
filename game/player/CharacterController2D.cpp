/*
 * Keeps two separate notions of standing, refreshed each physics step, and applies horizontal
 * easing and jumps to the body when Move is called. m_Grounded comes from the probe at the feet
 * and decides whether Move may steer or jump. MyGround comes from the velocity alone, and the
 * movement controller copies it for its own state.
 */
#include "game/player/CharacterController2D.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SmoothDamp.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SoundIds.h"

namespace game {

void CharacterController2D::awake() {
  body_ = qb::Handle<qb::Rigidbody>(gameObject().getComponent<qb::Rigidbody>());
  if (!body_) qb::log::error("CharacterController2D on '", gameObject().name(), "': no Rigidbody on the object");
  // The smoothing time is an editor-bounded value; data outside the range is held to it.
  const float clamped = std::clamp(m_MovementSmoothing, 0.0f, kMaxMovementSmoothing);
  if (clamped != m_MovementSmoothing) {
    qb::log::warn("CharacterController2D on '", gameObject().name(), "': m_MovementSmoothing ", m_MovementSmoothing,
                  " is outside 0 to ", kMaxMovementSmoothing, "; using ", clamped);
    m_MovementSmoothing = clamped;
  }
}

void CharacterController2D::fixedUpdate() {
  m_Grounded = false;
  if (groundpos) {
    if (auto* physics = world().subsystem<qb::PhysicsWorld>()) {
      const qb::Vec3 p = groundpos->transform().position();
      for (qb::Collider* c : physics->overlapCircle(qb::Vec2(p.x, p.y), k_GroundedRadius, m_WhatIsGround)) {
        // Own colliders never hold the character up, nor do weapons lying on the floor.
        if (&c->gameObject() == &gameObject()) continue;
        if (c->gameObject().compareTag("Item")) continue;
        m_Grounded = true;
      }
    }
  }
  // False without a body, so a character that lacks one never counts as resting.
  MyGround = body_ && body_->velocity().y == 0.0f;
}

// The call does nothing in the air while m_AirControl is off, and a jump asked for then is
// dropped. With a run speed of 5 and a step of 0.02 s, move is 0.1 and the target speed 1 unit/s.
void CharacterController2D::Move(float move, bool jump) {
  if (!m_Grounded && !m_AirControl) return;  // a knockback or a dodge plays out unsteered
  qb::Rigidbody* body = body_.get();
  if (!body) return;
  const qb::Vec2 v = body->velocity();
  const qb::Vec3 current(v.x, v.y, 0.0f);
  const qb::Vec3 target(move * 10.0f, v.y, 0.0f);
  // The target keeps the current y, so only x is eased. m_Velocity carries the smoothing's own
  // rate of change from call to call; clearing it between steps would restart the easing each
  // time.
  const qb::Vec3 next = qb::smoothDamp(current, target, m_Velocity, m_MovementSmoothing, qb::Time::kFixedStep);
  body->setVelocity(qb::Vec2(next.x, next.y));
  // The probe may still touch ground just after take-off, so vertical rest is required too;
  // otherwise the force could be added on several steps. With mass 1 and a step of 0.02 s, a force
  // of 400 gives 8 units/s.
  if (m_Grounded && jump && body->velocity().y == 0.0f) {
    body->addForce(qb::Vec2(0.0f, m_JumpForce));
    AudioManager::play(sound::Jump);
  }
}

void CharacterController2D::registerClass(qb::ComponentRegistry& r) {
  r.add<CharacterController2D>("CharacterController2D")
      .field("m_JumpForce", &CharacterController2D::m_JumpForce)
      .field("m_MovementSmoothing", &CharacterController2D::m_MovementSmoothing)
      .field("m_AirControl", &CharacterController2D::m_AirControl)
      .field("m_WhatIsGround", &CharacterController2D::m_WhatIsGround)
      .field("groundpos", &CharacterController2D::groundpos);
}

}  // namespace game
