#pragma once
// Base of the 2D colliders. A collider follows its object: it moves with the nearest Rigidbody on
// its own object or up its parents (so a weapon pivot's trigger rides on the character's body),
// or, with no Rigidbody anywhere up the chain, it is static. It takes its object's layer, and a
// half turn about the vertical axis (rotation (0, 180, z)) mirrors it. Changes to its fields,
// its object's layer or transform take effect at the next physics step.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

class b2Body;
class b2Fixture;

namespace qb {

class ComponentRegistry;
class PhysicsWorld;
class PlatformEffector;
class Rigidbody;

/// One piece of a collider's outline in its object's local frame with the object's scale
/// applied, world units.
struct ColliderPiece {
  enum class Kind {
    Circle,   ///< points[0] is the centre
    Polygon,  ///< convex, at most 8 points
    Loop,     ///< closed outline, solid from outside
    Chain     ///< open line of edges, solid from both sides
  };
  Kind kind = Kind::Polygon;
  std::vector<Vec2> points;
  /// Circle radius, world units.
  float radius = 0.0f;
  friend bool operator==(const ColliderPiece&, const ColliderPiece&) = default;
};

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  /// A trigger reports overlaps (enter, stay, leave) and stops nothing.
  bool isTrigger() const { return isTrigger_; }
  /// Makes the collider a trigger area (true) or solid (false) from the next step on.
  void setTrigger(bool on) { changeField(isTrigger_, on); }
  /// Shift of the shape in the object's own frame, world units (the object's scale applies).
  Vec2 offset() const { return offset_; }
  void setOffset(const Vec2& v) { changeShape(offset_, v); }
  /// Friction coefficient, 0 for ice; two touching colliders combine as sqrt(a * b).
  float friction() const { return friction_; }
  /// Sets the friction from the next step on; a value that is not finite and non-negative is
  /// refused there and logged.
  void setFriction(float f) { changeField(friction_, f); }
  /// Bounciness (restitution) 0 to 1; of two touching colliders the larger counts.
  float bounciness() const { return bounciness_; }
  /// Sets the bounciness from the next step on (refused and logged like friction).
  void setBounciness(float b) { changeField(bounciness_, b); }
  /// The Rigidbody it moves with (its own object's or the nearest parent's); nullptr when static.
  Rigidbody* attachedRigidbody() const;
  /// Takes part in the simulation now: enabled, active, with a valid shape, added at a step.
  bool inSimulation() const { return !fixtures_.empty(); }
  /// Why the shape was refused at the last step ("" when it was not).
  const std::string& problem() const { return problem_; }
  /// Creation order number; query results and trigger reports are ordered by it.
  std::uint64_t id() const { return id_; }
  /// Whether a world point (world units) lies inside the shape (edges and chains have no inside).
  bool overlapPoint(const Vec2& worldPoint) const;
  /// World bounds of the shape as built at the last step (lower, upper corner); zero when not in
  /// the simulation.
  std::pair<Vec2, Vec2> bounds() const;

  void onEnable() override;
  void onDisable() override;

 protected:
  /// The outline in the object's local frame, with `scale` (absolute, per axis) and the offset
  /// applied; returns "" or why the shape cannot be built.
  virtual std::string buildPieces(const Vec2& scale, std::vector<ColliderPiece>& out) const = 0;
  /// Tells the physics world that a field changed, so the next step looks at the collider again
  /// (each setter calls it; a field changed without it would go unseen). A change to the shape
  /// (size, offset, points) rebuilds it; other fields are applied to what is built.
  void fieldsChanged(bool shape);
  /// Sets a field that the built fixtures carry (trigger, friction, bounciness).
  template <class T>
  void changeField(T& field, const T& value) {
    if (field == value) return;
    field = value;
    fieldsChanged(false);
  }
  /// Sets a field of the shape.
  template <class T>
  void changeShape(T& field, const T& value) {
    if (field == value) return;
    field = value;
    fieldsChanged(true);
  }
  void dataChanged() override { fieldsChanged(true); }

 private:
  friend class PhysicsWorld;
  friend class PlatformEffector;
  friend void registerPhysicsComponents(ComponentRegistry&);
  bool isTrigger_ = false;
  Vec2 offset_{0.0f};
  float friction_ = 0.4f;
  float bounciness_ = 0.0f;
  PhysicsWorld* physics_ = nullptr;  // registered with (enabled and active)
  std::uint64_t id_ = 0;
  size_t slot_ = static_cast<size_t>(-1);
  Rigidbody* body_ = nullptr;    // resolved Rigidbody, nullptr for static
  bool resolved_ = false;        // body_ is up to date
  bool waiting_ = false;         // its Rigidbody is not in the simulation; nothing built
  b2Body* ownStatic_ = nullptr;  // the static body of a collider without a Rigidbody
  std::vector<b2Fixture*> fixtures_;
  std::vector<ColliderPiece> built_;  // body-frame pieces in the fixtures, world units
  std::uint64_t poseKey_ = 0;         // chainKey at the last build
  unsigned bodyFrameRev_ = 0;         // the Rigidbody's frame revision at the last build
  bool builtTrigger_ = false;
  int builtLayer_ = -1;
  float builtFriction_ = 0.0f, builtBounciness_ = 0.0f;
  bool needsBuild_ = true;  // the shape fields changed (or nothing is built yet)
  bool dirty_ = false;      // listed for the next step's look (PhysicsWorld::markDirty)
  bool moved_ = false;      // moved or changed since the last trigger pass
  std::string problem_;
  int pairCount_ = 0;  // open trigger pairs
  Handle<PlatformEffector> effector_;
};

}  // namespace qb
