/*
 * Offers one fixed scene load as the named operation ChangeScene and keeps no state of its own.
 */
#include "game/scenes/gotoSceneRooM.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

namespace game {

void gotoSceneRooM::ChangeScene() { world().loadScene(kTrainingScene); }

void gotoSceneRooM::registerClass(qb::ComponentRegistry& r) {
  r.add<gotoSceneRooM>("gotoSceneRooM").op("ChangeScene", &gotoSceneRooM::ChangeScene);
}

}  // namespace game
