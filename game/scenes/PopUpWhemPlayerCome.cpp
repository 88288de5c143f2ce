#include "game/scenes/PopUpWhemPlayerCome.h"

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "game/settings/AudioManager.h"

namespace game {

void PopUpWhemPlayerCome::update() {
  if (!animator || !player || !PoCome) return;
  const bool near = player->transform().position().x >= PoCome->transform().position().x;
  animator->setBool("popUp", near);
  // The sign's prompt names the pick-up key to keyboard and pad players; at the sign it reads
  // the sign as a tap would.
  if (!near) return;
  if (auto* in = world().subsystem<qb::InputSystem>())
    for (const std::string& a : in->actionsPressed())
      if (a == "pickup") {
        onTapped();
        return;
      }
}

void PopUpWhemPlayerCome::onTapped() {
  if (AudioManager::instance) AudioManager::instance->PlayID(-1);
  world().loadScene(kGuideScene);
}

void PopUpWhemPlayerCome::registerClass(qb::ComponentRegistry& r) {
  r.add<PopUpWhemPlayerCome>("PopUpWhemPlayerCome")
      .field("PoCome", &PopUpWhemPlayerCome::PoCome)
      .field("player", &PopUpWhemPlayerCome::player)
      .field("animator", &PopUpWhemPlayerCome::animator);
}

}  // namespace game
