/*
 * Makes a single scene load callable by the name ChangeScene3, with no condition checked before
 * it.
 */
#include "game/scenes/huongdanScene.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

namespace game {

void huongdanScene::ChangeScene3() { world().loadScene(kGuideScene); }

void huongdanScene::registerClass(qb::ComponentRegistry& r) {
  r.add<huongdanScene>("huongdanScene").op("ChangeScene3", &huongdanScene::ChangeScene3);
}

}  // namespace game
