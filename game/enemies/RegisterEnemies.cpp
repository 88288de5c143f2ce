/*
 * Hands one registry to sixteen register functions in turn, so a single call sets up the enemy
 * components listed here. The registry is borrowed by reference and not kept. A new component
 * class needs its own call in this list to be registered from here, and its header included above
 * for that call to compile.
 */
#include "game/enemies/RegisterEnemies.h"

#include "game/enemies/Ant_AI.h"
#include "game/enemies/BestiarySign.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyAI_LightBulb.h"
#include "game/enemies/GreenGuy_AI.h"
#include "game/enemies/SkeletonSpawner.h"
#include "game/enemies/Skeleton_cloth_AI.h"
#include "game/enemies/TriggerRelay.h"
#include "game/enemies/Witch_AI.h"
#include "game/enemies/boss.h"
#include "game/enemies/fire.h"
#include "game/enemies/ghostHalo_AI.h"
#include "game/enemies/ghost_AI.h"
#include "game/enemies/lava.h"
#include "game/enemies/piranhaplant_AI.h"
#include "game/enemies/skeleton_AI.h"

namespace game {

void registerEnemiesComponents(qb::ComponentRegistry& registry) {
  registerskeleton_AIClass(registry);
  registerSkeleton_cloth_AIClass(registry);
  registerSkeletonSpawnerClass(registry);
  registerEnemyClass(registry);
  registerGreenGuy_AIClass(registry);
  registerghost_AIClass(registry);
  registerghostHalo_AIClass(registry);
  registerEnemyAI_LightBulbClass(registry);
  registerWitch_AIClass(registry);
  registerfireClass(registry);
  registerpiranhaplant_AIClass(registry);
  registerAnt_AIClass(registry);
  registerlavaClass(registry);
  registerTriggerRelayClass(registry);
  registerbossClass(registry);
  registerBestiarySignClass(registry);
}

}  // namespace game
