/*
 * Runs a small state machine in the physics step: a box scan chooses between roaming and
 * following, while contact with the character's body forces charging. A timer spaces the actions
 * of every state. Roaming and following push the body sideways and dim the light, and charging
 * brightens it step by step until the bulb bursts and dies. The light's intensity is itself the
 * charge counter, so anything else that changes it also shifts the moment of the burst.
 */
#include "game/enemies/EnemyAI_LightBulb.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light2D.h"
#include "game/effects/GlobalLight.h"
#include "game/enemies/EnemyConventions.h"

namespace game {

namespace {
// Each channel far above 1: the pixels show pure white.
constexpr enemy::Burst kBursts[] = {{15, 29, {225.0f, 225.0f, 225.0f, 1.0f}}};
constexpr enemy::DeathLook kDeath{kBursts, 1, {5.0f, 5.0f, 0.0f, 2.0f}, 1, 1, false, true};
}  // namespace

void EnemyAI_LightBulb::start() {
  rb = qb::Handle<qb::Rigidbody>(gameObject().getComponent<qb::Rigidbody>());
  animator = qb::Handle<qb::Animator>(gameObject().getComponent<qb::Animator>());
}

// Without a light the charge reads as 0 and writes are dropped, so charging builds up nothing.
float EnemyAI_LightBulb::intensity() const { return mylight ? mylight->intensity : 0.0f; }
void EnemyAI_LightBulb::setIntensity(float v) {
  if (mylight) mylight->intensity = v;
}
void EnemyAI_LightBulb::dimAfterPush() {
  // Only a glow above 1 is dimmed. The test comes before the subtraction, so the last step may
  // land a little under 1.
  if (intensity() > 1.0f) setIntensity(intensity() - kDim);
}

void EnemyAI_LightBulb::fixedUpdate() {
  // While the character touches the bulb the scan is skipped, since its result would overwrite the
  // charging state.
  if (!locker) {
    if (auto* physics = world().subsystem<qb::PhysicsWorld>()) {
      // The box is centred on the eye object if there is one, otherwise on the bulb itself.
      const qb::Vec3 c = eyePos ? eyePos->transform().position() : transform().position();
      for (qb::Collider* seen : physics->overlapBox(qb::Vec2(c.x, c.y), WH, 0.0f, layerMask))
        state = seen->isActiveAndEnabled() ? kFollow : kRoam;
    }
  }
  if (animator) animator->setFloat("glow", intensity());  // the glass shows the charge
  const double now = world().now();
  // The scan and the glow above run every step; the actions below wait until the time set by the
  // previous action has passed.
  if (!(now > timer)) return;
  switch (state) {
    case kCharge:
      timer = static_cast<float>(now) + kChargeWait;
      setIntensity(intensity() + kChargeStep);
      // The buzz climbs with the glow: pitch 0.9 at rest up to 1.5 at the burst.
      if (intensity() < kBurstAt) enemy::playSound(enemy::kSoundBulbCharge, 0.6f + 0.3f * intensity());
      // The intensity is read again after the raise, so the step that reaches the limit bursts at
      // once and plays the burst sound in place of the buzz.
      if (intensity() >= kBurstAt) {
        if (GlobalLight* g = GlobalLight::instance.get()) g->setLight(kFlash);
        enemy::playSound(enemy::kSoundBulbBurst);
        ImDead();
      }
      break;
    case kFollow:
      FollowPlayer();
      // Following pushes again after 0.2 to 0.3 s, while roaming may pause for up to 1 s, so the
      // weaker pushes of the chase come more often.
      timer = static_cast<float>(now) + world().random().range(0.2f, 0.3f);
      dimAfterPush();
      break;
    default:
      RandomMove();
      timer = static_cast<float>(now) + world().random().range(0.2f, 1.0f);
      dimAfterPush();
      break;
  }
}

// Picks a side at random, turns to face it if needed, then pushes that way with a force of 40 to
// 70.
void EnemyAI_LightBulb::RandomMove() {
  const int r = world().random().range(0, 1);
  startRoutine(MoveAnimaton());
  float x;
  if (r == 1) {
    if (!m_FacingRight) Flip();
    x = world().random().range(40.0f, 70.0f);
  } else {
    if (m_FacingRight) Flip();
    x = world().random().range(-70.0f, -40.0f);
  }
  if (rb) rb->addForce(qb::Vec2(x, 0.0f));
}

void EnemyAI_LightBulb::FollowPlayer() {
  const qb::Transform* p = enemy::playerTransform();
  // With no character the bulb's own x stands in; the comparison below is then false and the push
  // goes right.
  const float px = p ? p->position().x : transform().position().x;
  startRoutine(MoveAnimaton());
  float x;
  if (transform().position().x > px) {
    if (m_FacingRight) Flip();
    x = world().random().range(-50.0f, -30.0f);
  } else {
    if (!m_FacingRight) Flip();
    x = world().random().range(30.0f, 50.0f);
  }
  if (rb) rb->addForce(qb::Vec2(x, 0.0f));
}

qb::Routine EnemyAI_LightBulb::MoveAnimaton() {
  if (animator) animator->setTrigger("Move");
  co_await qb::wait(0.3f);
}

void EnemyAI_LightBulb::Flip() {
  // Flag and half turn must change together, because the movement methods decide from the flag
  // alone whether a turn is due.
  m_FacingRight = !m_FacingRight;
  transform().rotate(qb::Vec3(0.0f, 180.0f, 0.0f));
}

void EnemyAI_LightBulb::onTriggerStay(qb::Collider& other) {
  if (!enemy::isPlayerBody(other)) return;
  // Set again on each contact event, but the timer is left alone: the first charge step still
  // waits out the delay of the last move.
  state = kCharge;
  locker = true;
}

void EnemyAI_LightBulb::onTriggerExit(qb::Collider& other) {
  if (!enemy::isPlayerBody(other)) return;
  // Leaving unlocks the scan, which may switch to following on a later step. The charge gathered
  // is not reset; it drains through the dimming after each push.
  state = kRoam;
  locker = false;
}

void EnemyAI_LightBulb::Damage(float dam) {
  // The number is shown before the death check, so hits on a dead bulb still display one but take
  // no health.
  enemy::showHitNumber(transform(), dam);
  if (isdead) return;
  enemy::flashHit(*this);
  heath -= static_cast<int>(dam);  // the fraction is dropped: a hit of 0.9 takes nothing
  if (heath <= 0) ImDead();
}

// Both the burst and a lethal hit end here, so they share one death look and one set of remains.
void EnemyAI_LightBulb::ImDead() { enemy::die(*this, isdead, kDeath, remains); }

void EnemyAI_LightBulb::registerClass(qb::ComponentRegistry& registry) {
  registry.add<EnemyAI_LightBulb>("EnemyAI_LightBulb")
      .field("remains", &EnemyAI_LightBulb::remains)
      .field("eyePos", &EnemyAI_LightBulb::eyePos)
      .field("layerMask", &EnemyAI_LightBulb::layerMask)
      .field("WH", &EnemyAI_LightBulb::WH)
      .field("mylight", &EnemyAI_LightBulb::mylight)
      .op("ImDead", &EnemyAI_LightBulb::ImDead)
      .op("Flip", &EnemyAI_LightBulb::Flip);
}

}  // namespace game
