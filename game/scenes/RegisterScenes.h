#pragma once
// The components of the scene flow (the menu's, the first visit's and the guide's) and the hub's
// cutscenes.
namespace qb {
class ComponentRegistry;
}

namespace game {

/// Registers NextScence2, gotoSceneRooM, huongdanScene, showGuide, PopUpWhemPlayerCome and the
/// hub's cutscene classes FirstTimeOnPeaLand, PlayerComeFishStop and PlayerComeToMouseWhale.
void registerScenesComponents(qb::ComponentRegistry& registry);

}  // namespace game
