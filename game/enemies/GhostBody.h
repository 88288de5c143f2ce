#pragma once
// What both ghost classes share, written once (they differ only in their GhostNumbers): a ghost
// never moves and never touches the character. While the character's body is in its area it
// turns toward it and, whenever its time is due, raises two skeletons right beside the
// character, each at its own random offset in x.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/enemies/EnemyConventions.h"
#include "game/enemies/IDamageable.h"

namespace game {

/// The numbers in which the two ghost classes differ.
struct GhostNumbers {
  /// Health at creation, health points.
  float startHeath;
  /// Seconds between summonings.
  float interval;
  /// Each skeleton rises this far at most either side of the character in x, world units.
  float scatter;
  /// The death: its bursts, shake and loop of dreams.
  enemy::DeathLook death;
};

template <class Self>
class GhostBody : public qb::Component, public IDamageable {
 public:
  /// Half turn for facing left, degrees.
  static constexpr float kHalfTurn = -180.0f;

  bool movingRight = true;
  /// The skeleton to raise (scene data).
  qb::TemplateRef skeleton;
  /// Game time after which the next summoning may happen, seconds.
  float timer = 0.0f;
  bool isdead = false;
  /// What is left at the death: its death animation (scene data, may be empty).
  qb::TemplateRef remains;

  void Damage(float dame) override { enemy::takeHit(*this, heath, isdead, dame, Self::kNumbers.death, remains); }
  void flip() { enemy::flip(transform(), movingRight, kHalfTurn); }
  /// Health left, health points.
  float currentHeath() const { return heath; }

  void onTriggerStay(qb::Collider& other) override {
    if (!enemy::isPlayerBody(other)) return;
    enemy::turnToward(transform().position().x, other.transform().position().x, movingRight, [&] { flip(); });
    if (!(world().now() > timer)) return;
    // A summoning begins only where the player can see the ghost: its area is wider than the
    // dungeon's view.
    if (!enemy::inView(world(), enemy::planePosition(transform()))) return;
    timer = static_cast<float>(world().now()) + Self::kNumbers.interval;
    summon();
    summon();
    if (auto* anim = gameObject().template getComponent<qb::Animator>()) anim->setTrigger("summon");  // arms up
    enemy::playSound(enemy::kSoundGhostSummon);
  }

  /// Registers a ghost class under `name`.
  static void registerClass(qb::ComponentRegistry& registry, const std::string& name) {
    registry.template add<Self>(name)
        .field("skeleton", static_cast<qb::TemplateRef Self::*>(&Self::skeleton))
        .field("remains", static_cast<qb::TemplateRef Self::*>(&Self::remains))
        .op("flip", &Self::flip);
  }

 private:
  void summon() {
    const qb::Template* tpl = skeleton.get();
    const qb::Transform* p = enemy::playerTransform();
    if (!tpl || !p) return;
    const float s = world().random().range(-Self::kNumbers.scatter, Self::kNumbers.scatter);
    const qb::Vec3 at = p->position();
    world().instantiate(*tpl, qb::Vec3(at.x - s, at.y, 0.0f));
  }

  float heath = Self::kNumbers.startHeath;
};

}  // namespace game
