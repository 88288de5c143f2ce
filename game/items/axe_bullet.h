#pragma once
// The thrown axe (weapons 32 and 33): hurled the way it faces, it spins ever slower, grinds every
// enemy it passes through on every physics step, and sticks fast (harmless) in a collider tagged
// "BigRoom" or "PlatUpDown" (also one its path would cross between two steps). From 1 s after the throw the character
// collects it by walking over it, which gives the throw back to an axe of the same level in the inventory.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace qb {
class Collider;
class ComponentRegistry;
class GameObject;
class Rigidbody;
}  // namespace qb

namespace game {

class axe_bullet : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Sounds: stuck in a wall or platform, collected.
  static constexpr int kSoundStick = 28;
  static constexpr int kSoundCollect = 25;
  /// Seconds before it can be collected, seconds between collection checks, and the reach of a
  /// collection on each axis, world units.
  static constexpr float kFirstCheck = 1.0f;
  static constexpr float kCheckEvery = 0.2f;
  static constexpr float kReach = 0.5f;
  /// Half the head's size, world units: how far ahead of its centre the axe bites.
  static constexpr float kHeadReach = 0.09f;

  /// The gilded axe of weapon 33 (template data); false for weapon 32.
  bool lv2 = false;
  /// Stuck: no more spinning.
  bool lockRot = false;
  /// Strength of the throw, force units (template data).
  float speed = 200.0f;
  /// Damage per contact step; the attack controller sets the weapon's damage.
  int atk = 0;
  qb::Handle<qb::Rigidbody> rb;
  /// Stuck: no more damage.
  bool lockDame = false;
  /// Current spin, degrees per physics step.
  float rotStart = -15.0f;

  /// The throw: one push along the facing.
  void AddForceAtAngle();
  /// The collection check, from 1 s on, every 0.2 s.
  qb::Routine checker();
  /// Sticks fast where it is: frozen, harmless, with its sound.
  void stick();
  /// The identifier of the weapon this axe returns to.
  int weaponId() const { return lv2 ? 33 : 32; }

  void start() override;
  void fixedUpdate() override;
  void onTriggerStay(qb::Collider& other) override;

 private:
  // Enemies ground in the current physics step: one blow per enemy a step, however many of its
  // colliders the axe overlaps.
  long long groundStep_ = -1;
  std::vector<const qb::GameObject*> ground_;
};

}  // namespace game
