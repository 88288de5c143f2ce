/*
 * Enters the scene-flow and hub cutscene components into the registry in one call. Six classes are
 * added through their own free functions, while the three cutscene classes are described here,
 * field by field. The strings are the names the registry knows the members by, and the member
 * pointers tie each name to its place in the class.
 */
#include "game/scenes/RegisterScenes.h"

#include "engine/anim/SequencePlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/scenes/ExitDoor.h"
#include "game/scenes/FirstTimeOnPeaLand.h"
#include "game/scenes/NextScence2.h"
#include "game/scenes/PlayerComeFishStop.h"
#include "game/scenes/PlayerComeToMouseWhale.h"
#include "game/scenes/PopUpWhemPlayerCome.h"
#include "game/scenes/gotoSceneRooM.h"
#include "game/scenes/huongdanScene.h"
#include "game/scenes/showGuide.h"

namespace game {

void registerScenesComponents(qb::ComponentRegistry& registry) {
  registerNextScence2Class(registry);
  registerGotoSceneRooMClass(registry);
  registerHuongdanSceneClass(registry);
  registerShowGuideClass(registry);
  registerPopUpWhemPlayerComeClass(registry);
  registerExitDoorClass(registry);
  registry.add<FirstTimeOnPeaLand>("FirstTimeOnPeaLand")
      .field("playableDirectors", &FirstTimeOnPeaLand::playableDirectors)
      .field("whale", &FirstTimeOnPeaLand::whale);
  // PC, playSound and LetJump are also the strings PlayerComeFishStop hands to invoke for its
  // delayed calls, so a renaming has to be made in both places.
  registry.add<PlayerComeFishStop>("PlayerComeFishStop")
      .field("playableDirectors", &PlayerComeFishStop::playableDirectors)
      .field("player", &PlayerComeFishStop::player)
      .field("AlowGo", &PlayerComeFishStop::AlowGo)
      .op("PC", &PlayerComeFishStop::PC)
      .op("playSound", &PlayerComeFishStop::playSound)
      .op("LetJump", &PlayerComeFishStop::LetJump);
  // Fields only: this class is driven by its own update, which reads AlowGo through
  // playerComeFishStop.
  registry.add<PlayerComeToMouseWhale>("PlayerComeToMouseWhale")
      .field("Player1", &PlayerComeToMouseWhale::Player1)
      .field("playable", &PlayerComeToMouseWhale::playable)
      .field("playerComeFishStop", &PlayerComeToMouseWhale::playerComeFishStop);
}

}  // namespace game
