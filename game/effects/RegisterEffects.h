#pragma once
// The effects components the game registers: death pixels, the camera shaker, platforms and
// scenery.
#include "engine/core/ComponentRegistry.h"

namespace game {

/// Registers DeathEffect, CamShaker, PlatFromUpDown, MoveWithChild, MoveBackground,
/// SpawnParticle, destroySelfAffter05s, destroySelfAffter1s and destroyAfterTime.
void registerEffectsComponents(qb::ComponentRegistry& registry);

}  // namespace game
