#include "game/enemies/fire.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/EnemyConventions.h"

namespace game {

namespace {
constexpr qb::Color kEmber{0.5f, 0.0f, 0.0f, 1.0f};
constexpr qb::Color kFlame{0.6f, 0.6f, 0.0f, 1.0f};
}  // namespace

void fire::start() {
  invoke("KillMe", kLifetime);
  rb = qb::Handle<qb::Rigidbody>(gameObject().getComponent<qb::Rigidbody>());
  const qb::Vec3 r = transform().right();
  // With speed 10, a right axis of (0, 1) gives a velocity of (0, 10).
  if (rb) rb->setVelocity(qb::Vec2(r.x, r.y) * speed);
}

void fire::KillMe() { world().destroy(&gameObject()); }

void fire::fixedUpdate() {
  // At 10 units a second it would cross a thin wall between two steps: it bursts where its path
  // over the coming step meets one.
  if (!rb || gameObject().destroyPending()) return;
  const qb::Vec2 at = enemy::planePosition(transform());
  if (const qb::RaycastHit hit = enemy::sceneryAhead(world(), at, rb->velocity(), kRadius, false, "BigRoom")) {
    transform().setPosition(qb::Vec3(hit.point, transform().position().z));
    Damage(10.0f);
  }
}

void fire::onTriggerEnter(qb::Collider& other) {
  // Once removal is pending, a further contact in the same frame must not hurt the character
  // again.
  if (gameObject().destroyPending()) return;
  if (enemy::isPlayerBody(other)) {
    damageable = enemy::playerReceiver();
    if (IDamageable* d = damageable.get()) d->Damage(static_cast<float>(dame));
    // Spends the fireball itself: 1 health less 10 leaves -9, so it bursts.
    Damage(10.0f);
  } else if (other.gameObject().compareTag("BigRoom")) {
    Damage(10.0f);
  }
}

void fire::Damage(float amount) {
  heath -= amount;
  // Removal waits for the end of the frame: a second hit in it must not burst again.
  if (heath > 0.0f || gameObject().destroyPending()) return;
  const qb::Vec2 at = enemy::planePosition(transform());
  enemy::spawnBurst(world(), at, 5, 10, kEmber);
  enemy::spawnBurst(world(), at, 5, 10, kFlame);
  enemy::playSound(enemy::kSoundFireballBurst);
  KillMe();
}

void fire::registerClass(qb::ComponentRegistry& registry) {
  registry.add<fire>("fire").field("speed", &fire::speed).op("KillMe", &fire::KillMe);
}

}  // namespace game
