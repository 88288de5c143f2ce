#pragma once
// Dissolves a sprite away through its material's "_Fade" (1 visible, 0 gone) when the object
// falls below a height, moves it back to its home point and lets it reappear; it can also be
// dissolved and restored on demand (animation events, controls). Several fades may run at
// once: they share the fields, so their steps add up.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace qb {
class ComponentRegistry;
class SpriteRenderer;
}  // namespace qb

namespace game {

class Dissovle : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Change of "_Fade" per fade step, and seconds between steps (at least one frame).
  static constexpr float kStep = 0.01f;
  static constexpr float kWait = 0.01f;

  /// The sprite whose own material instance is faded (looked up before the first frame).
  qb::Handle<qb::SpriteRenderer> material;
  /// The running fade goes out (true) or in (false).
  bool dissovle = false;
  /// The fade routines keep running.
  bool loop = true;
  /// Current "_Fade".
  float fade = 1.0f;
  /// The sprite dissolves when its y falls below this, world units.
  float heghtLimit = -100.0f;
  /// The home point it comes back to, world units.
  float x = 0.0f;
  float y = 0.0f;
  /// The height trigger is armed.
  bool one = true;

  /// Dissolves now.
  void EnDis();
  /// Reappears now.
  void DisDis();
  /// One fade: a step now, then one every kWait s while `loop` holds.
  qb::Routine fadeRoutine();

  void start() override;
  void fixedUpdate() override;

 private:
  void write();
};

}  // namespace game
