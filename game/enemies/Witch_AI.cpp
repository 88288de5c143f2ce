/*
 * Drives a standing caster from trigger reports: while the character's body stays in the area,
 * onTriggerStay starts casts through the atkAllow latch and turns her to face it. Each cast
 * schedules two calls by name, EnAtk to reopen the latch and doATK to launch the fireball, so both
 * names must match the operations registered at the end.
 */
#include "game/enemies/Witch_AI.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/enemies/EnemyConventions.h"

namespace game {

namespace {
constexpr enemy::Burst kBursts[] = {{10, 29, {0.6156863f, 0.1176471f, 0.3960785f, 1.0f}}};
constexpr enemy::DeathLook kDeath{kBursts, 1, {6.0f, 6.0f, 0.0f, 1.0f}, 2, 2, false, false};
}  // namespace

void Witch_AI::start() {
  animator = qb::Handle<qb::Animator>(gameObject().getComponent<qb::Animator>());
  if (world().random().range(1, 2) == 2) flip();  // half of the witches start turned
}

void Witch_AI::flip() { enemy::flip(transform(), movingRight, kHalfTurn); }

void Witch_AI::onTriggerStay(qb::Collider& other) {
  if (!enemy::isPlayerBody(other)) return;
  // A cast begins only where the player can see her: her area is wider than the dungeon's view.
  if (atkAllow && enemy::inView(world(), enemy::planePosition(transform()))) {
    atkAllow = false;
    // The latch reopens independently of the fireball: after a draw of 0.5 s a new cast may start
    // before the 0.757 s of this one have passed.
    invoke("EnAtk", world().random().range(0.5f, 2.0f));
    if (animator) animator->setTrigger("fire");
    enemy::playSound(enemy::kSoundWitchCast);
    invoke("doATK", kCast);
  }
  const qb::Transform* p = enemy::playerTransform();
  if (!p) return;
  // Equal x leaves her facing as it is.
  const float px = p->position().x, x = transform().position().x;
  // Her own sense: rotation 0 while the character is on her left.
  if (px < x) {
    if (!movingRight) flip();
  } else if (px > x) {
    if (movingRight) flip();
  }
}

void Witch_AI::doATK() {
  // Without a template the cast still shows and sounds, but launches nothing.
  const qb::Template* tpl = FireBall.get();
  if (!tpl) return;
  // Without a fire point the fireball takes her own position and rotation.
  const qb::Transform& at = firePoint ? firePoint->transform() : transform();
  world().instantiate(*tpl, at.position(), at.eulerAngles());
}

void Witch_AI::Damage(float amount) { enemy::takeHit(*this, heath, isdeadd, amount, kDeath, remains); }

void Witch_AI::registerClass(qb::ComponentRegistry& registry) {
  registry.add<Witch_AI>("Witch_AI")
      .field("remains", &Witch_AI::remains)
      .field("FireBall", &Witch_AI::FireBall)
      .field("firePoint", &Witch_AI::firePoint)
      .op("EnAtk", &Witch_AI::EnAtk)
      .op("doATK", &Witch_AI::doATK)
      .op("flip", &Witch_AI::flip);
}

}  // namespace game
