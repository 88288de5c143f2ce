/*
 * Passes one registry through five register calls, covering three item classes, the simple shooter
 * and the attack controller; it keeps no state of its own.
 */
#include "game/player/RegisterAttack.h"

#include "engine/core/ComponentRegistry.h"
#include "game/items/arrow.h"
#include "game/items/axe_bullet.h"
#include "game/items/dynamite.h"
#include "game/player/PlayerAttack.h"
#include "game/player/firepoint.h"

namespace game {

void registerAttackComponents(qb::ComponentRegistry& registry) {
  registerArrowClass(registry);
  registerAxeBulletClass(registry);
  registerDynamiteClass(registry);
  registerfirepointClass(registry);
  registerPlayerAttackClass(registry);
}

}  // namespace game
