#pragma once
// The ghost: 100 health; raises two skeletons up to 3 units either side of the character every
// 4 s while the character is in its area; bursts purple and drops 6..10 dreams.
#include "game/enemies/GhostBody.h"

namespace game {

namespace ghost_detail {
inline constexpr enemy::Burst kPurple{20, 39, {0.3294118f, 0.1490196f, 0.7450981f, 1.0f}};
inline constexpr enemy::Burst kBursts[] = {kPurple};
}  // namespace ghost_detail

class ghost_AI : public GhostBody<ghost_AI> {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  static constexpr GhostNumbers kNumbers{
      100.0f, 4.0f, 3.0f, {ghost_detail::kBursts, 1, {6.0f, 6.0f, 0.0f, 1.0f}, 6, 10, true, false}};
};

}  // namespace game
