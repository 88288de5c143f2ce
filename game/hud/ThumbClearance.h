#pragma once
// Keeps the character and the floor it stands on clear of the on-screen thumbs: on a short
// landscape screen the band of the bottom sticks and buttons would cover the ground under the
// character, so the picture is lifted (the main camera's framing offset; the camera itself and
// the simulation are untouched) until the character's feet, where the follow puts them at
// rest, sit above the band. Nothing moves while a keyboard or a pad is in use (the controls
// hide) or on screens tall enough.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class ThumbClearance : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The HUD's objects whose controls make the band (those in the lower half of the screen).
  std::vector<std::string> controls{"MoveStick", "AimStick", "Melee", "Jump", "Power", "Pickup"};
  /// Room kept between the feet and the band, virtual pixels of the HUD.
  float gap = 4.0f;
  /// From the point the camera follows (the character's middle) down to its feet, world units.
  float feetBelow = 0.25f;
  /// The lift never exceeds this share of the view's height.
  float maxShare = 0.3f;

  /// The lift in world units for the screen as it is now (0 when nothing needs clearing).
  float lift() const;

  void update() override;
};

}  // namespace game
