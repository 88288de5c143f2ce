/*
 * Bites in two stages: contact with the character's body starts a wind-up and the snap animation,
 * and doATK later deals the damage and the push. The strength and facing drawn in start stay fixed
 * from then on.
 */
#include "game/enemies/piranhaplant_AI.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/enemies/EnemyConventions.h"

namespace game {

namespace {
constexpr enemy::Burst kBursts[] = {{10, 39, {1.0f, 0.0f, 0.2f, 1.0f}}};
constexpr enemy::DeathLook kDeath{kBursts, 1, {5.0f, 5.0f, 0.0f, 2.0f}, 1, 1, false, false};
}  // namespace

void piranhaplant_AI::start() {
  animator = qb::Handle<qb::Animator>(gameObject().getComponent<qb::Animator>());
  dame = static_cast<float>(world().random().range(3, 9));
  // One plant in two draws 2 and turns; the angle is set, not added, so it replaces whatever yaw
  // the plant had.
  if (world().random().range(1, 2) == 2) {
    qb::Vec3 e = transform().localEulerAngles();
    e.y = 180.0f;
    transform().setLocalEulerAngles(e);
  }
}

void piranhaplant_AI::onTriggerStay(qb::Collider& other) {
  if (!enemy::isPlayerBody(other)) return;
  // Contact is reported again for as long as it lasts, so this gate keeps one touch from replaying
  // the snap each time.
  if (!enemy::startWindup(*this, atkAllow, kCooldown, kWindup)) return;
  if (animator) animator->setTrigger("atk");
  enemy::playSound(enemy::kSoundPlantSnap);
}

void piranhaplant_AI::doATK() {
  // The receiver is looked up at the bite, not at the snap, because the character may have gone
  // during the wind-up.
  damageable = enemy::playerReceiver();
  if (IDamageable* d = damageable.get()) d->Damage(dame);
  const int h = world().random().range(100, 199);
  const int v = world().random().range(100, 199);
  enemy::pushPlayer(*this, transform().position().x, static_cast<float>(h), static_cast<float>(v));
}

void piranhaplant_AI::EnAir() { enemy::restorePlayerAirControl(); }

void piranhaplant_AI::Damage(float amount) { enemy::takeHit(*this, heath, isdead, amount, kDeath, remains); }

void piranhaplant_AI::registerClass(qb::ComponentRegistry& registry) {
  registry.add<piranhaplant_AI>("piranhaplant_AI")
      .field("remains", &piranhaplant_AI::remains)
      .op("EnAtk", &piranhaplant_AI::EnAtk)
      .op("doATK", &piranhaplant_AI::doATK)
      .op("EnAir", &piranhaplant_AI::EnAir);
}

}  // namespace game
