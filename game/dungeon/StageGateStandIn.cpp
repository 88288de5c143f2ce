/*
 * Moves the run on when the player touches the trigger, storing the new stage before asking for
 * the scene.
 */
#include "game/dungeon/StageGateStandIn.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/settings/SaveData.h"

namespace game {

void StageGateStandIn::onTriggerEnter(qb::Collider& other) {
  if (used || other.gameObject().tag() != "Player") return;
  // Set first, so another touch before the scene changes cannot advance the stage twice.
  used = true;
  const int stage = prefkeys::get(prefkeys::kStage);
  // Stage 3 stores 4 and reloads the current scene; stage 7 stores 8 and loads scene 6.
  if (stage >= 7) {
    prefkeys::set(prefkeys::kStage, 8);
    world().loadScene(6);
    return;
  }
  prefkeys::set(prefkeys::kStage, stage + 1);
  world().loadScene(world().currentScene());
}

void registerStageGateStandInClass(qb::ComponentRegistry& registry) {
  registry.add<StageGateStandIn>("StageGateStandIn");
}

}  // namespace game
