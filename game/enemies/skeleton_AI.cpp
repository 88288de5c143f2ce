/*
 * Registers the plain skeleton, leaving the work to the shared template.
 */
#include "game/enemies/skeleton_AI.h"

namespace game {

void skeleton_AI::registerClass(qb::ComponentRegistry& registry) {
  SkeletonWalker<skeleton_AI>::registerClass(registry, "skeleton_AI");
}

}  // namespace game
