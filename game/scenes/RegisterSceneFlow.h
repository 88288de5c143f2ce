#pragma once
// The components that move between scenes: the menu's, the first visit's and the guide's.
#include "engine/core/ComponentRegistry.h"

namespace game {

/// Registers NextScence2, gotoSceneRooM, huongdanScene, showGuide and PopUpWhemPlayerCome.
void registerSceneFlowComponents(qb::ComponentRegistry& registry);

}  // namespace game
