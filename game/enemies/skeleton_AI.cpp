#include "game/enemies/skeleton_AI.h"

namespace game {

void registerskeleton_AIClass(qb::ComponentRegistry& registry) {
  SkeletonWalker<skeleton_AI>::registerClass(registry, "skeleton_AI");
}

}  // namespace game
