#pragma once
// The character's own small light under a dark sky: at dusk and at night in the peace land the
// wanderer would all but vanish against the dark hills, so a soft light travels with it. It
// follows the character's drawn position every frame and shines only under the skies listed
// (by the sky kind the backdrop chose). A picture only: no body, no collider.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {
class ComponentRegistry;
class Light2D;
}  // namespace qb

namespace game {

class CharacterGlow : public qb::Component {
 public:
  /// The light it moves and switches (on its own object).
  qb::Handle<qb::Light2D> light;
  /// The sky kinds (1 day, 2 dark blue, 3 sunrise, 4 night, 5 purple) under which it shines.
  std::vector<int> darkSkies{2, 4, 5};

  /// It is shining this scene.
  bool shining() const { return on_; }

  void start() override;
  void update() override;

  static void registerClass(qb::ComponentRegistry& r);

 private:
  bool decided_ = false, on_ = false;
};

}  // namespace game
