#pragma once
// The HUD components the game registers: damage numbers, the message box, the health bar,
// dreams and chests.
#include "engine/core/ComponentRegistry.h"

namespace game {

/// Registers NumDame, MessBox, HeathBar, dream and chest with their fields and operations.
void registerHudComponents(qb::ComponentRegistry& registry);

}  // namespace game
