#pragma once
// Dynamite (weapons 34 and 35): thrown the way it faces, the stick tumbles until it comes to
// rest and 3 s after the throw explodes: every enemy inside its blast area takes the damage once
// and is pushed away, red pixels burst out, a sound plays and the camera shakes. Enemies are
// tracked as they enter and leave the blast area; only colliders tagged "Enemy" count, so the
// character is never harmed.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace qb {
class CircleCollider;
class Collider;
class ComponentRegistry;
class Rigidbody;
}  // namespace qb

namespace game {

class dynamite : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Seconds from the throw to the blast; the blast's sound.
  static constexpr float kFuse = 3.0f;
  static constexpr int kSoundBlast = 32;

  /// Enemies inside the blast area now, each at most once.
  std::vector<qb::Handle<qb::Collider>> listmonster;
  /// Damage dealt to each enemy in the blast; the attack controller sets the weapon's damage.
  float atk = 0.0f;
  /// Strength of the throw, force units.
  int speed = 200;
  qb::Handle<qb::Rigidbody> rb;
  /// Push given to each enemy in the blast, force units (template data; x mirrored for enemies
  /// left of the stick).
  qb::Vec2 force{0.0f};
  /// The bundle of weapon 35 (template data): a bigger burst, a deeper sound, a longer shake.
  bool lv2 = false;
  /// At rest: the spin has stopped for good.
  bool locker = false;
  /// Current spin, degrees per physics step.
  float z = -20.0f;

  /// The fuse: 3 s, then the blast and the stick's removal.
  qb::Routine Booom();
  /// The throw: one push along the facing.
  void AddForceAtAngle();

  void start() override;
  void fixedUpdate() override;
  void onTriggerEnter(qb::Collider& other) override;
  void onTriggerExit(qb::Collider& other) override;

 private:
  /// Whether a collider still overlaps the blast circle.
  bool stillInBlast(const qb::Collider& other) const;
  qb::Handle<qb::CircleCollider> blast_;  // the blast area: the stick's trigger circle
};

}  // namespace game
