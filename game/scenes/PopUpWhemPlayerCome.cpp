/*
 * Drives the pop-up's animation by comparing two x positions on each update, and separately turns
 * a tap into a click and a scene load.
 */
#include "game/scenes/PopUpWhemPlayerCome.h"

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/settings/AudioManager.h"

namespace game {

void PopUpWhemPlayerCome::update() {
  if (!animator || !player || !PoCome) return;
  // Written both ways, so walking back lowers the pop-up: with the point at x = 4, a character at
  // 4.0 raises it and one at 3.9 lowers it.
  animator->setBool("popUp", player->transform().position().x >= PoCome->transform().position().x);
}

void PopUpWhemPlayerCome::onTapped() {
  if (AudioManager::instance) AudioManager::instance->PlayID(-1);
  world().loadScene(kGuideScene);
}

void registerPopUpWhemPlayerComeClass(qb::ComponentRegistry& r) {
  r.add<PopUpWhemPlayerCome>("PopUpWhemPlayerCome")
      .field("PoCome", &PopUpWhemPlayerCome::PoCome)
      .field("player", &PopUpWhemPlayerCome::player)
      .field("animator", &PopUpWhemPlayerCome::animator);
}

}  // namespace game
