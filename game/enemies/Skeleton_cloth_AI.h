#pragma once
// The clothed skeleton: a tougher walker that hits the character harder (60 health; pushes 150..249 sideways, 150 up).
// It rises for 0.683 s, walks at the character, strikes 0.4 s after a touch and crumbles by
// itself 10 s after it appeared; everything but its numbers is SkeletonBody's.
#include "game/enemies/SkeletonWalker.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class Skeleton_cloth_AI : public SkeletonBody<Skeleton_cloth_AI> {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Health, self-damage of Killme and the push on the character.
  static constexpr SkeletonNumbers kNumbers{60.0f, 150, 249, 150.0f};
};

}  // namespace game
