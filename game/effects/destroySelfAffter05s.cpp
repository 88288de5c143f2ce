/*
 * Schedules killme once by its name, so the string in start() must match the method.
 */
#include "game/effects/destroySelfAffter05s.h"

#include "engine/core/World.h"

namespace game {

void destroySelfAffter05s::start() { invoke("killme", kDelay); }

void destroySelfAffter05s::killme() { world().destroy(&gameObject()); }

}  // namespace game
