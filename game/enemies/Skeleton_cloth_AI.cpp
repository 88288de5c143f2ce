/*
 * Passes the class to SkeletonWalker's shared registration under the name Skeleton_cloth_AI.
 */
#include "game/enemies/Skeleton_cloth_AI.h"

namespace game {

void Skeleton_cloth_AI::registerClass(qb::ComponentRegistry& registry) {
  SkeletonWalker<Skeleton_cloth_AI>::registerClass(registry, "Skeleton_cloth_AI");
}

}  // namespace game
