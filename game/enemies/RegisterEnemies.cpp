#include "game/enemies/RegisterEnemies.h"

#include "game/enemies/Enemy.h"
#include "game/enemies/SkeletonSpawner.h"
#include "game/enemies/Skeleton_cloth_AI.h"
#include "game/enemies/boss.h"
#include "game/enemies/skeleton_AI.h"

namespace game {

void registerEnemiesComponents(qb::ComponentRegistry& registry) {
  registerskeleton_AIClass(registry);
  registerSkeleton_cloth_AIClass(registry);
  registerSkeletonSpawnerClass(registry);
  registerEnemyClass(registry);
  registerbossClass(registry);
}

}  // namespace game
