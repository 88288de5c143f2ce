#pragma once
// The item components the game registers: ItemAsset.
#include "engine/core/ComponentRegistry.h"

namespace game {

/// Registers ItemAsset and its fields under their own names.
void registerItemsComponents(qb::ComponentRegistry& registry);

}  // namespace game
