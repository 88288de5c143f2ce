/*
 * Trigger events switch walking on and off, and the physics step does the rest: it copies the
 * character's position, turns, takes a step and tests for a bite. A bite harms and pushes the
 * character, then sets a lock that a delayed call to EnATK releases. Incoming damage goes through
 * the shared enemy helpers.
 */
#include "game/enemies/Ant_AI.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/EnemyConventions.h"
#include "game/player/PlayerInterac.h"

namespace game {

namespace {
constexpr enemy::Burst kBursts[] = {{10, 24, {1.0f, 1.0f, 0.0f, 1.0f}}};
constexpr enemy::DeathLook kDeath{kBursts, 1, {6.0f, 6.0f, 0.0f, 1.0f}, 1, 1, false, false};
}  // namespace

void Ant_AI::start() {
  rb = qb::Handle<qb::Rigidbody>(gameObject().getComponent<qb::Rigidbody>());
  animator = qb::Handle<qb::Animator>(gameObject().getComponent<qb::Animator>());
}

void Ant_AI::flip() { enemy::flip(transform(), movingRight, kHalfTurn); }

// Flag and animation parameter change together here, so the pose matches the movement; without an
// animator the ant still walks.
void Ant_AI::setWalk(bool on) {
  walk = on;
  if (animator) animator->setBool("walk", on);
}

void Ant_AI::onTriggerEnter(qb::Collider& other) {
  if (enemy::isPlayerBody(other)) setWalk(true);
}

void Ant_AI::onTriggerExit(qb::Collider& other) {
  if (enemy::isPlayerBody(other)) setWalk(false);
}

void Ant_AI::fixedUpdate() {
  // With no character to be found, the last copied position stays in use.
  if (const qb::Transform* p = enemy::playerTransform()) pos = p->position();
  if (!walk) return;
  enemy::turnToward(transform().position().x, pos.x, movingRight, [&] { flip(); });
  vec = enemy::walkForward(transform(), kSpeed, qb::Time::kFixedStep);
  const qb::Vec3 here = transform().position();
  // Each axis is tested on its own after the step, so the reach is a square: offsets of 0.3 and
  // 0.3 bite although the straight distance is 0.42.
  if (std::fabs(here.x - pos.x) < kReach && std::fabs(here.y - pos.y) < kReach && !locker) {
    if (PlayerInterac* vitals = PlayerInterac::Instance.get()) vitals->Damage(kBite);
    enemy::playSound(enemy::kSoundAntBite);
    const int h = world().random().range(100, 199);
    enemy::pushPlayer(*this, here.x, static_cast<float>(h), 100.0f);
    // The lock holds back only the bite; the ant goes on turning and walking during the cooldown.
    locker = true;
    invoke("EnATK", kCooldown);
  }
}

void Ant_AI::EnAir() { enemy::restorePlayerAirControl(); }

void Ant_AI::Damage(float amount) { enemy::takeHit(*this, heath, isdead, amount, kDeath, remains); }

void Ant_AI::registerClass(qb::ComponentRegistry& registry) {
  registry.add<Ant_AI>("Ant_AI")
      .field("remains", &Ant_AI::remains)
      .op("EnAir", &Ant_AI::EnAir)
      .op("EnATK", &Ant_AI::EnATK)
      .op("flip", &Ant_AI::flip);
}

}  // namespace game
