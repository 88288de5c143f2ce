#pragma once
// The halo ghost: the tougher ghost (170 health); raises its pair every 10 s, closer to the
// character (up to 1.5 units either side); bursts purple and teal and drops 10..19 dreams.
#include "game/enemies/GhostBody.h"
#include "game/enemies/ghost_AI.h"

namespace game {

namespace ghost_detail {
inline constexpr enemy::Burst kHaloBursts[] = {kPurple, {10, 19, {0.0f, 0.5f, 0.5f, 1.0f}}};
}  // namespace ghost_detail

class ghostHalo_AI : public GhostBody<ghostHalo_AI> {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  static constexpr GhostNumbers kNumbers{
      170.0f, 10.0f, 1.5f, {ghost_detail::kHaloBursts, 2, {6.0f, 6.0f, 0.0f, 1.0f}, 10, 19, true, false}};
};

}  // namespace game
