/*
 * Hands one registry to the registration function of each dungeon component listed below, nine
 * through free functions and two through static members.
 */
#include "game/dungeon/RegisterDungeon.h"

#include "game/dungeon/DestroyOnColider.h"
#include "game/dungeon/Dung1Spawner.h"
#include "game/dungeon/Dungeon1_Template.h"
#include "game/dungeon/PLATDESTROYPLAT.h"
#include "game/dungeon/SpawnMonster.h"
#include "game/dungeon/StageLook.h"
#include "game/dungeon/StageRock.h"
#include "game/dungeon/WorldFloor.h"
#include "game/dungeon/roomADD.h"
#include "game/dungeon/startDung1.h"
#include "game/dungeon/startTextStage.h"

namespace game {

// Each class supplies its own name and fields; this list only decides which ones are added. The
// gates have a separate function, registerGateComponents, and Skytemp is not in the list.
void registerDungeonComponents(qb::ComponentRegistry& registry) {
  registerDungeon1_TemplateClass(registry);
  registerDung1SpawnerClass(registry);
  registerroomADDClass(registry);
  registerDestroyOnColiderClass(registry);
  registerPLATDESTROYPLATClass(registry);
  registerSpawnMonsterClass(registry);
  registerstartDung1Class(registry);
  registerstartTextStageClass(registry);
  registerWorldFloorClass(registry);
  StageLook::registerClass(registry);
  StageRock::registerClass(registry);
}

}  // namespace game
