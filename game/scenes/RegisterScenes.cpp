#include "game/scenes/RegisterScenes.h"

#include "game/scenes/NextScence2.h"
#include "game/scenes/PopUpWhemPlayerCome.h"
#include "game/scenes/gotoSceneRooM.h"
#include "game/scenes/huongdanScene.h"
#include "game/scenes/showGuide.h"

namespace game {

void registerSceneComponents(qb::ComponentRegistry& registry) {
  registerNextScence2Class(registry);
  registerGotoSceneRooMClass(registry);
  registerHuongdanSceneClass(registry);
  registerShowGuideClass(registry);
  registerPopUpWhemPlayerComeClass(registry);
}

}  // namespace game
