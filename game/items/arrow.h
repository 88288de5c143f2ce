#pragma once
// The projectile of every ranged weapon but dynamite: arrows, bullets and shotgun pellets. The
// attack controller creates it at the muzzle and sets its damage; it pushes itself off the way
// it faces, flies under physics (arrows turn along their arc, bullets keep their orientation),
// hurts the first enemy it enters, bursts into a few pixels and goes. Unspent, it goes after 5 s.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace qb {
class Collider;
class ComponentRegistry;
class Rigidbody;
}  // namespace qb

namespace game {

class arrow : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Seconds an unspent projectile lives.
  static constexpr float kLifetime = 5.0f;

  /// Strength of the launch push (force units, one physics step, continuous mode).
  float speed = 20.0f;
  /// The projectile's body, looked up before the first frame.
  qb::Handle<qb::Rigidbody> rb;
  /// Health points dealt on a hit; the attack controller sets the weapon's damage.
  float atk = 20.0f;
  /// No enemy hit yet.
  bool one = true;
  /// Bullets never turn; arrows follow their flight.
  bool isBullet = false;
  /// A shotgun pellet: half-strength launch with its own scatter, a smaller burst.
  bool isShootgun = false;
  /// The flight direction last computed, degrees.
  float ArrowDeg = 0.0f;
  /// The arrow points (nearly) straight down and has stopped turning for good.
  bool lockRotate = false;

  /// Removes the projectile (delayed call).
  void killMe();
  /// The launch: one push along the facing (scattered for pellets), then the turning routine.
  void AddForceAtAngle();
  /// Turns an arrow along its velocity every 0.05 s until it points straight down.
  qb::Routine fly();

  void start() override;
  void onTriggerEnter(qb::Collider& other) override;
};

}  // namespace game
