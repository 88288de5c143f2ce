#include "game/enemies/Skeleton_cloth_AI.h"

namespace game {

void registerSkeleton_cloth_AIClass(qb::ComponentRegistry& registry) {
  SkeletonWalker<Skeleton_cloth_AI>::registerClass(registry, "Skeleton_cloth_AI");
}

}  // namespace game
