/*
 * Passes the registry to the registration functions of five scene-changing components, the same
 * five that registerScenesComponents calls before adding the hub's cutscenes.
 */
#include "game/scenes/RegisterSceneFlow.h"

#include "game/scenes/NextScence2.h"
#include "game/scenes/PopUpWhemPlayerCome.h"
#include "game/scenes/gotoSceneRooM.h"
#include "game/scenes/huongdanScene.h"
#include "game/scenes/showGuide.h"

namespace game {

void registerSceneFlowComponents(qb::ComponentRegistry& registry) {
  registerNextScence2Class(registry);
  registerGotoSceneRooMClass(registry);
  registerHuongdanSceneClass(registry);
  registerShowGuideClass(registry);
  registerPopUpWhemPlayerComeClass(registry);
}

}  // namespace game
