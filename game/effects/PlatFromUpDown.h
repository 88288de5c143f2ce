#pragma once
// A one-way platform the player drops through by pushing the joystick down: the effector's
// passable side turns to the top for 0.3 s. Holding the stick down repeats the drop every 0.3 s.
// (The movement controller's own drop-through for "PlatUpDown" platforms is separate.)
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace qb {
class ComponentRegistry;
class OnScreenJoystick;
class PlatformEffector;
}  // namespace qb

namespace game {

class PlatFromUpDown : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Vertical joystick value at or below which the drop starts (-1 to 1).
  static constexpr float kDownThreshold = -0.5f;
  /// How long the top stays passable, seconds.
  static constexpr float kDropSeconds = 0.3f;

  /// The platform's one-way effector, looked up before the first frame.
  qb::Handle<qb::PlatformEffector> effector2D;
  /// The on-screen movement joystick (scene data).
  qb::Handle<qb::OnScreenJoystick> joystick;
  /// A drop-through is in progress.
  bool beingHandled = false;

  /// Turns the passable side to the top, waits, and turns it back.
  qb::Routine HandleIt();

  void start() override;
  void fixedUpdate() override;
};

}  // namespace game
