#pragma once
// What the autoplay bot has in view, kept by kind: the enemies (each with its kind and the parts
// the bot reads of it: body outline, animation, motion, health), the things it walks to or reads
// (lying weapons, dreams, chests, gates, the crow, the rooms' maps, ledges and lava) and the HUD
// widgets it taps. Lists are brought up to date with only what the world added since the last
// look (its serial numbers), so a frame costs a walk over the lists, not over every component
// of the scene with a type test each. The answers are the world's own look-ups' answers, in the
// same order: active and enabled components in creation order, active enemies in creation order.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace qb {
class Animator;
class Collider;
class Rigidbody;
class TiledMap;
class World;
}  // namespace qb

namespace game {

class ItemWorld;
class dream;
class chest;
class gateDung;
class gatePeaLand;
class clow;
class PlayerAttack;
class PlatFromUpDown;
class lava;

/// An enemy kind, by its behaviour class.
enum class EnemyKind { Skeleton, Plant, Ant, Witch, Bulb, GreenGuy, Ghost, Boss, Fireball, Other };

class BotSight {
 public:
  /// One object tagged "Enemy" and the parts of it the bot reads (empty handles where it has none).
  struct Enemy {
    qb::Handle<qb::GameObject> who;
    EnemyKind kind = EnemyKind::Other;
    bool chest = false;                   ///< a chest (tagged so to be struck open)
    qb::Handle<qb::Component> healthOf;   ///< the behaviour whose health the hit numbers show
    qb::Handle<qb::Collider> collider;    ///< the first collider
    qb::Handle<qb::Animator> animator;    ///< the first animator
    qb::Handle<qb::Rigidbody> rigidbody;  ///< the first rigid body
    std::uint64_t serial = 0;
    float (*readHealth)(const qb::Component&) = nullptr;
    // Which parts it had when read: a part removed on its own is looked for again.
    bool hadCollider = false, hadAnimator = false, hadRigidbody = false;
    /// Health as its hit numbers show it, or nothing without one.
    std::optional<float> health() const;
  };

  /// Takes up what the world added since the last look; cheap when nothing was added.
  void look(qb::World& world);
  /// Forgets everything (another world).
  void clear();

  /// The active enemies, in creation order.
  const std::vector<const Enemy*>& enemies();
  /// Every active and enabled component of one of the kinds kept, in creation order.
  template <class T>
  std::vector<T*> all() {
    std::vector<T*> out;
    for (const auto& h : std::get<List<T>>(lists_))
      if (T* c = h.get(); c && c->isActiveAndEnabled()) out.push_back(c);
    return out;
  }
  /// The first of them, or nullptr.
  template <class T>
  T* first() {
    for (const auto& h : std::get<List<T>>(lists_))
      if (T* c = h.get(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
  }
  /// An active object by its path from a root ("HUD/Pickup"), as World::find answers it.
  qb::GameObject* find(const std::string& path);
  /// The first rigid body of an object (the character's, asked every frame), or nullptr.
  qb::Rigidbody* rigidbodyOf(qb::GameObject& go);

  /// The kind of an object tagged "Enemy", read from its behaviours.
  static EnemyKind kindOf(const qb::GameObject& go);

 private:
  template <class T>
  using List = std::vector<qb::Handle<T>>;
  void take(qb::Component& c);
  void read(Enemy& e) const;
  bool stale(const Enemy& e) const;

  qb::World* world_ = nullptr;
  std::uint64_t seen_ = 0;  // the world's last serial number at the last look
  std::tuple<List<ItemWorld>, List<dream>, List<chest>, List<gateDung>, List<gatePeaLand>, List<clow>,
             List<PlayerAttack>, List<qb::TiledMap>, List<PlatFromUpDown>, List<lava>>
      lists_;
  std::vector<Enemy> enemyList_;  // by serial
  std::unordered_set<const qb::GameObject*> enemySet_;
  std::vector<const Enemy*> active_;
  struct Found {
    qb::Handle<qb::GameObject> at;
    std::uint64_t lookedAt = 0;  // the world's serial when last looked up
  };
  std::unordered_map<std::string, Found> paths_;
  qb::Handle<qb::GameObject> bodyOwner_;
  qb::Handle<qb::Rigidbody> body_;
};

}  // namespace game
