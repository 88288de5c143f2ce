/*
 * Hands the registry to the register functions of the two gate classes.
 */
#include "game/dungeon/RegisterGates.h"

#include "game/dungeon/gateDung.h"
#include "game/dungeon/gatePeaLand.h"

namespace game {

void registerGateComponents(qb::ComponentRegistry& registry) {
  registerGateDungClass(registry);
  registerGatePeaLandClass(registry);
}

}  // namespace game
