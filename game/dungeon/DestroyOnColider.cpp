/*
 * Relies on the object's tag and a named delayed call: start schedules KillMe for the object
 * itself, and until that runs onTriggerEnter destroys matching visitors.
 */
#include "game/dungeon/DestroyOnColider.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace game {

void DestroyOnColider::start() { invoke("KillMe", 0.2f); }

void DestroyOnColider::onTriggerEnter(qb::Collider& other) {
  // The tag alone decides, so objects with another tag pass through untouched.
  if (other.gameObject().tag() == "Spawnpoint") world().destroy(&other.gameObject());
}

void DestroyOnColider::KillMe() { world().destroy(&gameObject()); }

void DestroyOnColider::registerClass(qb::ComponentRegistry& registry) {
  registry.add<DestroyOnColider>("DestroyOnColider").op("KillMe", &DestroyOnColider::KillMe);
}

}  // namespace game
