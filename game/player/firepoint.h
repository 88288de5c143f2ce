#pragma once
// A simple shooter: a control bound to joystickFire creates one copy of its shot at its fire
// point's position and rotation. For turrets and scenery that fire on a button, without the
// character's aiming, ammunition or weapon kinds.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Template.h"

namespace qb {
class ComponentRegistry;
class GameObject;
}  // namespace qb

namespace game {

class firepoint : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Where shots appear, and their direction (empty: this object).
  qb::Handle<qb::GameObject> FirePoint;
  /// The shot to copy.
  qb::TemplateRef bullet;
  /// Receives the trigger "fire" at each shot, when set.
  qb::Handle<qb::Animator> animator;

  /// Bound to a control: one shot.
  void joystickFire() { Shoot(); }
  /// Creates one shot at the fire point's pose; nothing without a shot.
  void Shoot();
};

}  // namespace game
