#include "game/scenes/ExitDoor.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/settings/AudioManager.h"

namespace game {

void ExitDoor::Leave() {
  if (left_) return;
  left_ = true;
  if (AudioManager* a = AudioManager::instance.get()) a->PlayID(-1);
  world().loadScene(scene);
}

void ExitDoor::onTriggerStay(qb::Collider& other) {
  if (left_ || !other.gameObject().compareTag("Player")) return;
  stood_ += qb::Time::kFixedStep;
  if (stood_ >= standSeconds - 1e-6f) Leave();
}

void ExitDoor::onTriggerExit(qb::Collider& other) {
  if (other.gameObject().compareTag("Player")) stood_ = 0.0f;
}

void registerExitDoorClass(qb::ComponentRegistry& registry) {
  registry.add<ExitDoor>("ExitDoor")
      .field("scene", &ExitDoor::scene)
      .field("standSeconds", &ExitDoor::standSeconds)
      .op("Leave", &ExitDoor::Leave);
}

}  // namespace game
