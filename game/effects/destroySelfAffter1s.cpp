/*
 * Books a delayed call to killme at start, which destroys the object; the name is text in both
 * invoke and the registration, so rename them together.
 */
#include "game/effects/destroySelfAffter1s.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

namespace game {

void destroySelfAffter1s::start() { invoke("killme", kDelay); }

void destroySelfAffter1s::killme() { world().destroy(&gameObject()); }

void destroySelfAffter1s::registerClass(qb::ComponentRegistry& registry) {
  registry.add<destroySelfAffter1s>("destroySelfAffter1s").op("killme", &destroySelfAffter1s::killme);
}

}  // namespace game
