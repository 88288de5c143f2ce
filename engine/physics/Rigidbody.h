#pragma once
// A 2D physics body. Its object's transform and the body follow each other: moving the
// transform moves (teleports) the body at the next step, and each step writes the body's motion
// back to the transform. Values read and written here are world units, seconds and degrees.
// Forces act in the continuous mode only: a force F added before a step changes the velocity by
// F x step / mass in that step. There are no impulses.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Math.h"

class b2Body;
class b2Joint;

namespace qb {

class Collider;
class ComponentRegistry;
class PhysicsWorld;

/// How the body moves: by forces and gravity, only by its velocity, or not at all.
enum class BodyType { Dynamic, Kinematic, Static };

/// Axes a body may not move or turn along.
enum class RigidbodyConstraints : unsigned {
  None = 0,
  FreezePositionX = 1,
  FreezePositionY = 2,
  FreezePosition = 3,
  FreezeRotation = 4,
  FreezeAll = 7
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
/// Whether every bit of `b` is set in `a`.
constexpr bool hasAll(RigidbodyConstraints a, RigidbodyConstraints b) { return (a & b) == b; }

/// A centre of mass chosen in data ([x, y] in the object's own frame) or left to the shapes (null).
struct CentreOfMassSetting {
  bool custom = false;
  Vec2 point{0.0f};
};

class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  /// Multiplies the world's gravity for this body (0 floats).
  float gravityScale() const { return gravityScale_; }
  /// Sets the gravity factor from the next step on; a value that is not finite is refused there
  /// and logged.
  void setGravityScale(float g) { change(gravityScale_, g); }
  /// Linear damping, 1/s (0 keeps the velocity).
  float drag() const { return drag_; }
  /// Sets the linear damping (1/s) from the next step on; a negative or non-finite value is
  /// refused there and logged.
  void setDrag(float d) { change(drag_, d); }
  /// Angular damping, 1/s.
  float angularDrag() const { return angularDrag_; }
  /// Sets the angular damping (1/s), refused like drag.
  void setAngularDrag(float d) { change(angularDrag_, d); }
  /// Continuous collision against other moving bodies too (fast projectiles).
  bool continuous() const { return continuous_; }
  void setContinuous(bool on) { change(continuous_, on); }

  BodyType bodyType() const { return type_; }
  /// Switches the body type; takes effect at the next step.
  void setBodyType(BodyType t) { change(type_, t); }

  /// Mass, kilograms.
  float mass() const { return mass_; }
  /// Sets the mass; a value that is not a finite positive number is refused and logged.
  bool setMass(float kg);

  /// Velocity, world units per second (0 for a static body and along frozen axes).
  Vec2 velocity() const { return velocity_; }
  /// Sets the velocity; a non-finite value is refused and logged.
  bool setVelocity(const Vec2& v);
  /// Turning speed, degrees per second, counter-clockwise.
  float angularVelocity() const { return angularVelocity_; }
  /// Sets the turning speed (degrees per second); a non-finite value is refused and logged.
  bool setAngularVelocity(float degPerSecond);
  /// Adds a force (kg x world units / s^2) at the centre of mass for the next step: the velocity
  /// changes by force x step / mass. Ignored by kinematic and static bodies; a non-finite force
  /// is refused and logged.
  bool addForce(const Vec2& force);

  RigidbodyConstraints constraints() const { return constraints_; }
  /// Freezes axes (FreezeAll, FreezeRotation, ...) or frees them (None) from the next step on.
  void setConstraints(RigidbodyConstraints c) { change(constraints_, c); }

  /// Centre of mass in the object's own frame, world units (as set, or from the shapes).
  Vec2 centreOfMass() const;
  /// Places the centre of mass in the object's own frame (world units); non-finite is refused.
  bool setCentreOfMass(const Vec2& local);
  /// Returns the centre of mass to the one the shapes give.
  void resetCentreOfMass() { change(com_.custom, false); }
  /// Centre of mass in the world, world units.
  Vec2 worldCentreOfMass() const;

  /// Whether the body is resting asleep (it wakes when touched, pushed or given a velocity).
  bool isSleeping() const;
  /// Wakes the body.
  void wakeUp();
  /// Whether the body exists in the simulation (added at a step, enabled and active).
  bool inSimulation() const { return body_ != nullptr; }

  void onEnable() override;
  void onDisable() override;
  void dataChanged() override { changed(); }

 private:
  friend class PhysicsWorld;
  friend void registerPhysicsComponents(ComponentRegistry&);
  // Every setter goes through here, so the next step looks at the body again.
  void changed();
  template <class T>
  void change(T& field, const T& value) {
    if (field == value) return;
    field = value;
    changed();
  }
  float gravityScale_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool continuous_ = false;
  BodyType type_ = BodyType::Dynamic;
  float mass_ = 1.0f;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  CentreOfMassSetting com_;

  Vec2 velocity_{0.0f};
  float angularVelocity_ = 0.0f;
  Vec2 force_{0.0f};
  bool velocityDirty_ = false;
  bool angularDirty_ = false;

  PhysicsWorld* physics_ = nullptr;
  size_t slot_ = static_cast<size_t>(-1);
  b2Body* body_ = nullptr;
  b2Joint* joint_ = nullptr;
  std::vector<Collider*> attached_;
  bool dirty_ = false;  // listed for the next step's look
  // What the Box2D body was last given, to notice changes of the fields.
  BodyType appliedType_ = BodyType::Dynamic;
  float appliedMass_ = 1.0f;
  RigidbodyConstraints appliedConstraints_ = RigidbodyConstraints::None;
  CentreOfMassSetting appliedCom_;
  float appliedGravityScale_ = 1.0f, appliedDrag_ = 0.0f, appliedAngularDrag_ = 0.05f;
  bool appliedContinuous_ = false;
  bool massDirty_ = true;
  bool jointDirty_ = true;
  // The object's frame as the body sees it (scale and mirror are baked into the shapes).
  std::uint64_t poseKey_ = 0;
  Vec2 frameScale_{1.0f};
  bool frameMirrored_ = false;
  unsigned frameRev_ = 0;
  Vec2 frozenAt_{0.0f};  // position kept along frozen axes, world units
  // Poses of the last two steps for drawing between them.
  Vec3 prevPos_{0.0f}, curPos_{0.0f};
  float prevAngle_ = 0.0f, curAngle_ = 0.0f;  // body angle, radians
  bool overridden_ = false;
  bool speedWarned_ = false;
};

template <>
struct FieldTraits<BodyType> {
  static std::string name() { return "body type"; }
  /// "dynamic", "kinematic" or "static".
  static void read(const nlohmann::json& j, BodyType& out, RefResolver&);
};
template <>
struct FieldTraits<RigidbodyConstraints> {
  static std::string name() { return "constraints"; }
  /// "none", "all", or an array of "x", "y", "rotation" (also "position" for both axes).
  static void read(const nlohmann::json& j, RigidbodyConstraints& out, RefResolver&);
};
template <>
struct FieldTraits<CentreOfMassSetting> {
  static std::string name() { return "centre of mass"; }
  /// [x, y] in the object's own frame, or null to take it from the shapes.
  static void read(const nlohmann::json& j, CentreOfMassSetting& out, RefResolver&);
};

}  // namespace qb
