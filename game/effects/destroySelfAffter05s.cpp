/*
 * Schedules its removal by name when it starts, so the string given to invoke and the name
 * registered for the operation must stay the same.
 */
#include "game/effects/destroySelfAffter05s.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

namespace game {

void destroySelfAffter05s::start() { invoke("killme", kDelay); }

void destroySelfAffter05s::killme() { world().destroy(&gameObject()); }

void destroySelfAffter05s::registerClass(qb::ComponentRegistry& registry) {
  registry.add<destroySelfAffter05s>("destroySelfAffter05s").op("killme", &destroySelfAffter05s::killme);
}

}  // namespace game
