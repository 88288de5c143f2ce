#pragma once
// The HUD components the game registers: damage numbers, the message box, the health bar,
// dreams and chests, the upgrade panel and the crow merchant.
#include "engine/core/ComponentRegistry.h"

namespace game {

/// Registers NumDame, MessBox, HeathBar, dream, chest, UpdateUI and clow with their fields and operations.
void registerHudComponents(qb::ComponentRegistry& registry);

}  // namespace game
