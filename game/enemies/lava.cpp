#include "game/enemies/lava.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/enemies/EnemyConventions.h"
#include "game/enemies/IDamageable.h"

namespace game {

namespace {
constexpr int kPixelLayer = 4;  // death pixels and debris

// A trigger area on an object with a solid body is that object's senses (an ant's wake area,
// the character's reach), not the object: a wide sensing area brushing the pool must not kill
// an enemy standing well away from it. Objects made only of trigger areas (a ghost's sheet)
// are judged by them.
bool sensesOnly(const qb::Collider& c) {
  if (!c.isTrigger()) return false;
  for (const auto& comp : c.gameObject().components())
    if (auto* other = dynamic_cast<const qb::Collider*>(comp.get()); other && !other->isTrigger()) return true;
  return false;
}
}  // namespace

void lava::onTriggerEnter(qb::Collider& other) {
  if (sensesOnly(other)) return;
  qb::GameObject& go = other.gameObject();
  IDamageable* receiver = damageableOn(go);
  if (go.compareTag("Player") || go.compareTag("Enemy")) {
    if (receiver) {
      enemy::playSound(enemy::kSoundLava);
      receiver->Damage(kBurn);
    }
    return;
  }
  // The character's own objects (its weapon pivot wears "BigRoom" while swinging, "Untagged"
  // after) must never be removed from under it.
  if (go.compareTag("otherPartOfPlayer") || enemy::partOfCharacter(go)) return;
  // Pixels and the like sink without a sound; a weapon, a dream or a projectile hisses.
  if (go.layer() != kPixelLayer) enemy::playSound(enemy::kSoundLava);
  world().destroy(&go);
}

void lava::registerClass(qb::ComponentRegistry& registry) { registry.add<lava>("lava"); }

}  // namespace game
