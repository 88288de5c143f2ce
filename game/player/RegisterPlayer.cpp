#include "game/player/RegisterPlayer.h"

#include "engine/core/ComponentRegistry.h"
#include "game/hud/UI_Inventory.h"
#include "game/player/CharacterController2D.h"
#include "game/player/Player.h"
#include "game/player/PlayerInterac.h"
#include "game/player/PlayerSounds.h"
#include "game/player/RegisterAttack.h"

namespace game {

void registerPlayerComponents(qb::ComponentRegistry& registry) {
  registerCharacterController2DClass(registry);
  registerPlayerClass(registry);
  registerPlayerInteracClass(registry);
  registerPlayerSoundsClass(registry);
  registerUiInventoryClass(registry);
  // The character's template carries the weapon pivot, so its classes come with the character's.
  registerAttackComponents(registry);
}

}  // namespace game
