#include "game/player/RegisterAttack.h"

#include "engine/core/ComponentRegistry.h"
#include "game/items/arrow.h"
#include "game/player/PlayerAttack.h"

namespace game {

void registerAttackComponents(qb::ComponentRegistry& registry) {
  registerArrowClass(registry);
  registerPlayerAttackClass(registry);
}

}  // namespace game
