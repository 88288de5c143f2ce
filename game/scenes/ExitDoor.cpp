/*
 * Tracks whether the player stands in the doorway through trigger events and loads the target
 * scene once. The shared pick-up button and a tap both end in Leave, but only the button needs the
 * player in the doorway.
 */
#include "game/scenes/ExitDoor.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/ui/OnScreenButton.h"
#include "game/hud/UI_Inventory.h"
#include "game/settings/AudioManager.h"

namespace game {

void ExitDoor::start() {
  // The pick-up button the doorway shows is the door's handle.
  UI_Inventory* inv = UI_Inventory::instance.get();
  qb::GameObject* pickup = inv ? inv->Pickup.get() : nullptr;
  if (auto* b = pickup ? pickup->getComponent<qb::OnScreenButton>() : nullptr) {
    // The listener holds a handle and not a bare pointer, because the button may outlive the door;
    // the handle is tested at each press.
    qb::Handle<ExitDoor> self(this);
    b->addListener([self] {
      if (ExitDoor* d = self.get(); d && d->inDoorway_) d->Leave();
    });
  }
}

void ExitDoor::Leave() {
  // Button and tap can both arrive before the scene changes; the flag lets only the first sound
  // and load.
  if (left_) return;
  left_ = true;
  if (AudioManager* a = AudioManager::instance.get()) a->PlayID(-1);
  world().loadScene(scene);
}

void ExitDoor::onTriggerEnter(qb::Collider& other) {
  if (other.gameObject().compareTag("Player")) inDoorway_ = true;
}

void ExitDoor::onTriggerExit(qb::Collider& other) {
  if (other.gameObject().compareTag("Player")) inDoorway_ = false;
}

void ExitDoor::registerClass(qb::ComponentRegistry& registry) {
  registry.add<ExitDoor>("ExitDoor").field("scene", &ExitDoor::scene).op("Leave", &ExitDoor::Leave);
}

}  // namespace game
