/*
 * Books its own removal with one delayed call, which finds killme by its name string.
 */
#include "game/effects/destroySelfAffter1s.h"

#include "engine/core/World.h"

namespace game {

void destroySelfAffter1s::start() { invoke("killme", kDelay); }

void destroySelfAffter1s::killme() { world().destroy(&gameObject()); }

}  // namespace game
