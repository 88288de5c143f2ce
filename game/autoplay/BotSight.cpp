/*
 * Keeps a running index of one world's enemies, listed components and named objects, so that a
 * frame costs little when nothing was added. A call to look() comes first: it binds the world,
 * drops what is gone and files each component added since the last call. The other queries then
 * work from that index through handles, which go null when their object dies. Enemies are objects
 * tagged "Enemy", held in order of serial, each with its parts and a typed way to read its health.
 * Passing a different world empties everything first.
 */
#include "game/autoplay/BotSight.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tiled/TiledMap.h"
#include "game/dungeon/gateDung.h"
#include "game/dungeon/gatePeaLand.h"
#include "game/effects/PlatFromUpDown.h"
#include "game/enemies/Ant_AI.h"
#include "game/enemies/EnemyAI_LightBulb.h"
#include "game/enemies/GreenGuy_AI.h"
#include "game/enemies/Skeleton_cloth_AI.h"
#include "game/enemies/Witch_AI.h"
#include "game/enemies/boss.h"
#include "game/enemies/fire.h"
#include "game/enemies/ghostHalo_AI.h"
#include "game/enemies/ghost_AI.h"
#include "game/enemies/lava.h"
#include "game/enemies/piranhaplant_AI.h"
#include "game/enemies/skeleton_AI.h"
#include "game/hud/chest.h"
#include "game/hud/clow.h"
#include "game/hud/dream.h"
#include "game/items/ItemWorld.h"
#include "game/player/PlayerAttack.h"

namespace game {
namespace {

// Where an enemy's health is read, by its behaviour class: the first class the object carries,
// in this order, gives it.
template <class T>
float healthOf(const qb::Component& c) {
  // The cast is unchecked, so `c` must really be a T; healthFrom stores this function together
  // with a handle to a T, which keeps the two matched.
  const T& e = static_cast<const T&>(c);
  if constexpr (std::is_same_v<T, EnemyAI_LightBulb>) return static_cast<float>(e.heath);
  else if constexpr (std::is_same_v<T, GreenGuy_AI>) return e.heath;
  else return e.currentHeath();
}

// Returns true once a class is found, so a chain of these calls joined by || stops at the first
// match.
template <class T>
bool healthFrom(const qb::GameObject& go, BotSight::Enemy& e) {
  if (T* c = go.getComponent<T>()) {
    e.healthOf = qb::Handle<qb::Component>(c);
    e.readHealth = &healthOf<T>;
    return true;
  }
  return false;
}

template <class T>
void keep(qb::Component& c, std::vector<qb::Handle<T>>& list) {
  if (auto* t = qb::componentCast<T>(&c)) list.emplace_back(t);
}

}  // namespace

// Nothing is returned when no known class gave a health or when that component has since gone,
// which keeps "unknown" apart from a health of 0.
std::optional<float> BotSight::Enemy::health() const {
  const qb::Component* c = healthOf.get();
  if (!c || !readHealth) return std::nullopt;
  return readHealth(*c);
}

// The first match wins, so an object carrying classes of two kinds gets the one tested earlier.
EnemyKind BotSight::kindOf(const qb::GameObject& go) {
  if (go.getComponent<skeleton_AI>() || go.getComponent<Skeleton_cloth_AI>()) return EnemyKind::Skeleton;
  if (go.getComponent<piranhaplant_AI>()) return EnemyKind::Plant;
  if (go.getComponent<Ant_AI>()) return EnemyKind::Ant;
  if (go.getComponent<Witch_AI>()) return EnemyKind::Witch;
  if (go.getComponent<EnemyAI_LightBulb>()) return EnemyKind::Bulb;
  if (go.getComponent<GreenGuy_AI>()) return EnemyKind::GreenGuy;
  if (go.getComponent<ghost_AI>() || go.getComponent<ghostHalo_AI>()) return EnemyKind::Ghost;
  if (go.getComponent<game::boss>()) return EnemyKind::Boss;
  if (go.getComponent<fire>()) return EnemyKind::Fireball;
  return EnemyKind::Other;
}

void BotSight::clear() {
  world_ = nullptr;
  // Back at zero, the next look() walks the whole component list instead of only its tail.
  seen_ = 0;
  std::apply([](auto&... l) { (l.clear(), ...); }, lists_);
  enemyList_.clear();
  enemySet_.clear();
  active_.clear();
  paths_.clear();
  bodyOwner_.reset();
  body_.reset();
}

void BotSight::read(Enemy& e) const {
  const qb::GameObject& go = *e.who;
  e.kind = kindOf(go);
  e.chest = go.getComponent<chest>() != nullptr;
  e.collider = qb::Handle<qb::Collider>(go.getComponent<qb::Collider>());
  e.animator = qb::Handle<qb::Animator>(go.getComponent<qb::Animator>());
  e.rigidbody = qb::Handle<qb::Rigidbody>(go.getComponent<qb::Rigidbody>());
  // These flags record what was there at reading time; stale() needs them to tell a part that was
  // lost from one the enemy never had.
  e.hadCollider = static_cast<bool>(e.collider);
  e.hadAnimator = static_cast<bool>(e.animator);
  e.hadRigidbody = static_cast<bool>(e.rigidbody);
  e.healthOf.reset();
  e.readHealth = nullptr;
  healthFrom<skeleton_AI>(go, e) || healthFrom<Skeleton_cloth_AI>(go, e) || healthFrom<piranhaplant_AI>(go, e) ||
      healthFrom<Ant_AI>(go, e) || healthFrom<Witch_AI>(go, e) || healthFrom<EnemyAI_LightBulb>(go, e) ||
      healthFrom<GreenGuy_AI>(go, e) || healthFrom<ghost_AI>(go, e) || healthFrom<ghostHalo_AI>(go, e) ||
      healthFrom<game::boss>(go, e);
}

// An enemy read without an animator is not stale for lacking one; one read with an animator that
// has since been destroyed is.
bool BotSight::stale(const Enemy& e) const {
  return (e.hadCollider && !e.collider) || (e.hadAnimator && !e.animator) || (e.hadRigidbody && !e.rigidbody) ||
         (e.readHealth && !e.healthOf);
}

void BotSight::take(qb::Component& c) {
  std::apply([&](auto&... l) { (keep(c, l), ...); }, lists_);
  qb::GameObject& go = c.gameObject();
  if (go.tag() != "Enemy") return;
  // An object with several new components comes through here once for each, but must have only one
  // entry.
  if (enemySet_.count(&go)) {
    // Another part of a known enemy: read it again.
    for (Enemy& e : enemyList_)
      if (e.who.get() == &go) read(e);
    return;
  }
  Enemy e;
  e.who = qb::Handle<qb::GameObject>(&go);
  e.serial = go.serial();
  read(e);
  enemySet_.insert(&go);
  // Keeps the list sorted by serial: with 5 and 9 held, a new 7 goes between them.
  const auto at = std::upper_bound(enemyList_.begin(), enemyList_.end(), e.serial,
                                   [](std::uint64_t s, const Enemy& x) { return s < x.serial; });
  enemyList_.insert(at, std::move(e));
}

void BotSight::look(qb::World& world) {
  if (world_ != &world) {
    clear();
    world_ = &world;
  }
  const std::uint64_t last = world.lastSerial();
  // Removals alone do not change the last serial, so dead entries can outlast this return;
  // enemies() therefore checks each handle again.
  if (last == seen_) return;
  // Gone things first: a new object may sit where a removed one was.
  std::erase_if(enemyList_, [&](const Enemy& e) {
    if (e.who) return false;
    return true;
  });
  // The set holds bare addresses, so it is rebuilt from the survivors; a leftover address could
  // make a new object pass for a known enemy.
  enemySet_.clear();
  for (const Enemy& e : enemyList_) enemySet_.insert(e.who.get());
  std::apply([](auto&... l) { (std::erase_if(l, [](const auto& h) { return !h; }), ...); }, lists_);
  // What came since is at the end of the world's list, in order.
  const auto& all = world.allComponents();
  // Walks back over empty slots and newer serials to the first old one. With seen_ at 40 and
  // serials 38, 40, empty, 41, 43, it stops at index 2, and 41 and 43 are taken.
  size_t from = all.size();
  while (from > 0 && (!all[from - 1] || all[from - 1]->serial() > seen_)) --from;
  for (size_t i = from; i < all.size(); ++i)
    if (all[i] && all[i]->serial() > seen_) take(*all[i]);
  seen_ = last;
}

// The pointers lead into enemyList_ and the vector is reused, so use the result before the next
// call to enemies() or look().
const std::vector<const BotSight::Enemy*>& BotSight::enemies() {
  active_.clear();
  for (Enemy& e : enemyList_) {
    const qb::GameObject* go = e.who.get();
    if (!go || !go->activeInHierarchy()) continue;
    if (stale(e)) read(e);
    active_.push_back(&e);
  }
  return active_;
}

qb::GameObject* BotSight::find(const std::string& path) {
  if (!world_) return nullptr;
  Found& f = paths_[path];
  if (!f.at && f.lookedAt != world_->lastSerial()) {
    // Looked up again only when something was added since the last miss. The object is kept
    // whether shown or not; whether it shows is asked each time.
    f.lookedAt = world_->lastSerial();
    const std::string p = path[0] == '/' ? path.substr(1) : path;
    const auto slash = p.find('/');
    // "/A/B/C" gives head "A" and rest "B/C": the head picks the root, the rest is searched for
    // beneath it.
    const std::string head = p.substr(0, slash), rest = slash == std::string::npos ? "" : p.substr(slash + 1);
    qb::GameObject* hidden = nullptr;
    for (qb::GameObject* root : world_->roots()) {
      if (!root->alive() || root->name() != head) continue;
      qb::Transform* t = root->transform().find(rest);
      if (!t) continue;
      if (t->gameObject().activeInHierarchy()) {
        hidden = &t->gameObject();
        break;
      }
      // Roots may share a name. The first inactive match is held only as a fallback, and an active
      // one found later replaces it and ends the search.
      if (!hidden) hidden = &t->gameObject();
    }
    f.at = qb::Handle<qb::GameObject>(hidden);
  }
  qb::GameObject* go = f.at.get();
  return go && go->activeInHierarchy() ? go : nullptr;
}

// Remembers a single object, so repeated calls for the same one skip the search; asking about
// another replaces it, and a missing body is looked for again each time.
qb::Rigidbody* BotSight::rigidbodyOf(qb::GameObject& go) {
  if (bodyOwner_.get() != &go || !body_) {
    bodyOwner_ = qb::Handle<qb::GameObject>(&go);
    body_ = qb::Handle<qb::Rigidbody>(go.getComponent<qb::Rigidbody>());
  }
  return body_.get();
}

}  // namespace game
