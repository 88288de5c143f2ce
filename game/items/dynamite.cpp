/*
 * Flies a thrown stick, keeps a list of the enemy colliders inside its blast circle, and strikes
 * them when the fuse runs out. start caches the body and the circle, starts the fuse routine and
 * gives the push. The trigger callbacks then keep listmonster current while fixedUpdate slows the
 * spin. Booom wakes after the fuse, reads the list as it stands at that moment, and ends by
 * destroying the object.
 */
#include "game/items/dynamite.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/effects/DeathEffect.h"
#include "game/effects/Rumble.h"
#include "game/enemies/EnemyConventions.h"
#include "game/enemies/IDamageable.h"
#include "game/settings/AudioManager.h"

namespace game {

namespace {
constexpr float kRadToDeg = 57.29578f;
}  // namespace

// The body must be cached before AddForceAtAngle runs, because that method silently does nothing
// without it. If the object has several trigger circles, the last one found becomes the blast
// area.
void dynamite::start() {
  rb = qb::Handle<qb::Rigidbody>(gameObject().getComponent<qb::Rigidbody>());
  if (!rb) qb::log::error("dynamite on '", gameObject().name(), "': no Rigidbody on the object, it cannot fly");
  for (auto* c : gameObject().getComponents<qb::CircleCollider>())
    if (c->isTrigger()) blast_ = qb::Handle<qb::CircleCollider>(c);
  startRoutine(Booom());
  AddForceAtAngle();
  enemy::playSound(enemy::kSoundFuse);
}

// Only the z rotation counts, turned from degrees to radians for the sine and cosine. With speed
// 200, an angle of 30 degrees gives a push of about (173, 100).
void dynamite::AddForceAtAngle() {
  const float theta = transform().eulerAngles().z / kRadToDeg;
  const float s = static_cast<float>(speed);
  if (rb) rb->addForce(qb::Vec2(s * std::cos(theta), s * std::sin(theta)));
}

// Either velocity component at exactly 0 sets locker, and nothing here clears it. Until then z
// climbs by 0.1 a step from -20, reaching 0 after about 200 steps and some 2010 degrees of
// turning; the clamp keeps the stick from turning back the other way.
void dynamite::fixedUpdate() {
  if (rb && (rb->velocity().y == 0.0f || rb->velocity().x == 0.0f)) locker = true;
  if (locker) return;
  transform().rotate(qb::Vec3(0.0f, 0.0f, z));
  z += 0.1f;
  if (z > 0.0f) z = 0.0f;
}

void dynamite::onTriggerEnter(qb::Collider& other) {
  if (!other.gameObject().compareTag("Enemy")) return;
  const auto same = [&](const qb::Handle<qb::Collider>& h) { return h.get() == &other; };
  // The same collider can be reported for the body and for the circle, so it is added only if
  // absent. An enemy with two colliders still has two entries, which Booom merges.
  if (std::none_of(listmonster.begin(), listmonster.end(), same)) listmonster.emplace_back(&other);
}

// Measures from the circle's centre to the nearest point of the collider's bounding box. With
// radius 1 and a box starting 0.6 right of and 0.6 above the centre, 0.36 + 0.36 = 0.72 is below
// 1, so it is inside. Mere touching counts as outside, and without a circle the answer is false,
// so each exit then removes its entry.
bool dynamite::stillInBlast(const qb::Collider& other) const {
  const qb::CircleCollider* blast = blast_.get();
  if (!blast) return false;
  // The stick's own body reports its pairs to this object too: a collider that left the body
  // but is still inside the blast circle has not left the blast area.
  const auto [lo, hi] = other.bounds();
  const qb::Vec3 p = transform().position();
  const qb::Vec2 c(p.x + blast->offset().x, p.y + blast->offset().y);
  const float dx = std::max({lo.x - c.x, 0.0f, c.x - hi.x});
  const float dy = std::max({lo.y - c.y, 0.0f, c.y - hi.y});
  return dx * dx + dy * dy < blast->radius() * blast->radius();
}

void dynamite::onTriggerExit(qb::Collider& other) {
  if (!other.gameObject().compareTag("Enemy")) return;
  if (stillInBlast(other)) return;
  std::erase_if(listmonster, [&](const qb::Handle<qb::Collider>& h) { return h.get() == &other; });
}

qb::Routine dynamite::Booom() {
  co_await qb::wait(kFuse);
  const float x = transform().position().x;
  // One blow per enemy object, however many of its colliders are inside.
  std::vector<const qb::GameObject*> struck;
  for (size_t i = 0; i < listmonster.size(); ++i) {
    qb::Collider* c = listmonster[i].get();
    // A handle whose collider no longer exists yields null and is passed over.
    if (!c) continue;
    qb::log::debug(i, " ", listmonster.size());
    qb::GameObject& target = c->gameObject();
    if (std::find(struck.begin(), struck.end(), &target) != struck.end()) continue;
    struck.push_back(&target);
    if (IDamageable* receiver = damageableOn(target)) receiver->Damage(atk);
    // The entry is looked up again because Damage runs other code: the push is skipped if the list
    // has become shorter or the collider is gone.
    if (i < listmonster.size() && listmonster[i].get()) {
      if (qb::Rigidbody* body = listmonster[i]->attachedRigidbody())
        body->addForce(listmonster[i]->transform().position().x > x ? force : qb::Vec2(-force.x, force.y));
    }
  }
  if (!struck.empty()) rumble::blastLanded();
  const qb::Vec2 at(transform().position());
  const int lo = lv2 ? 25 : 15, hi = lv2 ? 34 : 24, spread = lv2 ? 40 : 30;
  int spawned = 0;
  // The limit is drawn anew before each burst, so at least lo bursts appear and the loop stops at
  // the first draw not above the count.
  while (spawned < world().cosmeticRandom().range(lo, hi)) {
    DeathEffect::SpawnPixelCircle(at, 1.0f, 0.0f, 0.0f, spread);
    ++spawned;
  }
  if (AudioManager* am = AudioManager::instance.get()) {
    if (qb::AudioSource* src = am->GetSource(kSoundBlast)) src->setPitch(lv2 ? 0.8f : 1.2f);
    am->PlayID(kSoundBlast);
  }
  enemy::shakeCamera({6.0f, 6.0f, 0.0f, lv2 ? 2.0f : 1.0f});
  world().destroy(&gameObject());
}

void dynamite::registerClass(qb::ComponentRegistry& registry) {
  registry.add<dynamite>("dynamite")
      .field("atk", &dynamite::atk)
      .field("speed", &dynamite::speed)
      .field("force", &dynamite::force)
      .field("lv2", &dynamite::lv2);
}

}  // namespace game
