#pragma once
// The gates between the hub, the dungeon's stages and the boss.
#include "engine/core/ComponentRegistry.h"

namespace game {

/// Registers gateDung and gatePeaLand with their fields.
void registerGateComponents(qb::ComponentRegistry& registry);

}  // namespace game
