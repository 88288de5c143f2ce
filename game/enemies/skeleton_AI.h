#pragma once
// The plain skeleton: a short-lived melee walker (35 health; pushes 100..199 sideways, 100 up).
// It rises for 0.683 s, walks at the character, strikes 0.4 s after a touch and crumbles by
// itself 10 s after it appeared; everything but its numbers is SkeletonBody's.
#include "game/enemies/SkeletonWalker.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class skeleton_AI : public SkeletonBody<skeleton_AI> {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Health, self-damage of Killme and the push on the character.
  static constexpr SkeletonNumbers kNumbers{35.0f, 100, 199, 100.0f};
};

}  // namespace game
