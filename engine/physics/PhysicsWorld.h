#pragma once
// The 2D physics world (over Box2D), an engine module of the frame. The app creates one, loads
// its settings and adds it to the World; components reach it with
// world().subsystem<PhysicsWorld>().
//
// Each physics step: the transforms that game code moved are carried to their bodies, forces are
// applied, the world steps, the bodies' motion is written back to the transforms, velocities
// below kRestSpeed on touching bodies become exactly 0, and then (afterPhysicsStep) the trigger
// reports go out. Box2D is never changed from inside one of its callbacks.
//
// Trigger reports: every pair of colliders in which at least one is a trigger and at least one
// has a Rigidbody (of any type; kinematic with kinematic and static with kinematic included),
// on layers that collide, and not both on the same body, is tracked by its own overlap tests.
// A pair gets onTriggerEnter in the step it starts to overlap, onTriggerStay in that step and
// in every following step while it overlaps, and onTriggerExit in the step after it stops, or at
// once when either side is removed, deactivated or disabled. A trigger made solid, a layer change
// that stops the pair colliding, or a Rigidbody removed ends the pair at the next step. Both
// objects' components get the report, each with the other side's collider; a Rigidbody's object
// does not get the reports of colliders on its children. Components that are disabled still get
// reports while their object is active. Order: first every leave, then for each overlapping pair
// its enter (when new) and its stay, pairs in the order of their colliders' creation.
//
// Units: world units and Box2D units differ by one fixed factor inside this module (game code
// never sees Box2D units). Box2D limits a body's travel per step, so no body moves faster than
// kMaxSpeed.
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Subsystem.h"
#include "engine/physics/PhysicsSettings.h"

namespace qb {

class Collider;
struct ColliderPiece;
class PlatformEffector;
class GameObject;
class Rigidbody;
class Transform;
class World;

/// The first collider a ray meets.
struct RaycastHit {
  /// The collider hit, or nullptr when the ray hit nothing (valid until the end of the frame).
  Collider* collider = nullptr;
  /// Where the ray met it, world units.
  Vec2 point{0.0f};
  /// Surface normal there, pointing back toward the ray's origin side.
  Vec2 normal{0.0f};
  /// Distance from the origin to the point, world units.
  float distance = 0.0f;
  explicit operator bool() const { return collider != nullptr; }
};

class PhysicsWorld : public Subsystem {
 public:
  /// Below this speed (world units per second) a component of a touching body's velocity reads
  /// exactly 0 after a step (so a body resting on flat ground has a vertical velocity of 0).
  static constexpr float kRestSpeed = 1e-3f;
  /// Below this turning speed (degrees per second) a touching body's turning reads exactly 0.
  static constexpr float kRestTurn = 1e-2f;
  /// The fastest a body can move, world units per second (Box2D's travel limit per step).
  static float maxSpeed(float step = 0.02f);
  /// Layer that ray casts never hit.
  static constexpr int kIgnoreRaycastLayer = 2;

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // ---- settings ----
  /// Loads gravity, layer names and the collision matrix from a settings file (by default
  /// assets/settings/layers.json) and names the core's layers. Throws DataError.
  void loadSettings(const std::string& path = "settings/layers.json");
  /// Uses these settings (layer names go to the core's table).
  void applySettings(const PhysicsSettings& s);
  const PhysicsSettings& settings() const { return settings_; }
  /// Gravity, world units per second squared.
  Vec2 gravity() const { return settings_.gravity; }
  void setGravity(const Vec2& g);
  /// Whether colliders on two layers collide (and can report to each other).
  bool layersCollide(int a, int b) const { return settings_.collides(a, b); }
  /// Changes the collision matrix from the next step on; a layer outside 0 to 31 is refused.
  bool setLayersCollide(int a, int b, bool on);

  // ---- queries (they see the world as of the last step, plus colliders added since) ----
  /// While one is held, queries only look: colliders created since the last physics step are
  /// not built into the physics world early for them (they are found from the next step on).
  /// An onlooker that plays nothing itself (the autoplay bot, a run's tally) queries under one,
  /// so that looking at a run never changes it: a body built early differs in what its contacts
  /// meet first from one built at the step.
  class Observer {
   public:
    Observer() { ++observers_; }
    ~Observer() { --observers_; }
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;
  };

  /// First collider on the ray from `origin` along `direction` within `maxDistance` (world
  /// units), on the layers of `mask`; layer 2 is always skipped. A ray starting inside a
  /// collider does not hit that collider. Ties go to the collider created first.
  RaycastHit raycast(const Vec2& origin, const Vec2& direction,
                     float maxDistance = std::numeric_limits<float>::infinity(), LayerMask mask = LayerMask::all(),
                     bool hitTriggers = true);
  /// Every collider overlapping a circle (centre, radius in world units), in creation order.
  std::vector<Collider*> overlapCircle(const Vec2& centre, float radius, LayerMask mask = LayerMask::all(),
                                       bool hitTriggers = true);
  /// Every collider overlapping a box (centre, full size in world units, turned by `angleDeg`).
  std::vector<Collider*> overlapBox(const Vec2& centre, const Vec2& size, float angleDeg = 0.0f,
                                    LayerMask mask = LayerMask::all(), bool hitTriggers = true);
  /// Every collider containing a point (edges and chains never do), in creation order.
  std::vector<Collider*> overlapPoint(const Vec2& point, LayerMask mask = LayerMask::all(), bool hitTriggers = true);
  /// Carries every transform change to the bodies now instead of at the next step.
  void syncTransforms();

  // ---- counts (tests, benchmarks) ----
  size_t bodyCount() const { return bodies_.size(); }
  size_t colliderCount() const { return colliders_.size(); }
  /// Trigger pairs overlapping now.
  size_t triggerPairCount() const { return pairs_.size(); }
  /// Moving (dynamic or kinematic) bodies that are awake.
  size_t awakeBodyCount() const;
  /// Box2D contacts (pairs of fixtures whose bounds overlap), touching or not.
  size_t contactCount() const;

  // ---- frame hooks ----
  void physicsStep(float dt) override;
  void afterPhysicsStep() override;
  void render(float alpha) override;
  void sceneUnloading() override;
  void sceneLoaded(int buildIndex) override;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class PlatformEffector;
  struct Impl;
  struct PairState {
    Collider* a = nullptr;  // lower id
    Collider* b = nullptr;
    std::uint64_t seen = 0;  // step generation it was last found overlapping
    bool fresh = true;       // not yet reported as entered
  };
  using PairKey = std::pair<std::uint64_t, std::uint64_t>;

  void addCollider(Collider& c);
  void removeCollider(Collider& c, bool report);
  void addBody(Rigidbody& rb);
  void removeBody(Rigidbody& rb);
  void addEffector(PlatformEffector& e);
  void removeEffector(PlatformEffector& e);
  void wakeBodiesTouching(GameObject& g);

  void adoptExisting();
  void sync(bool newOnly);
  void syncBody(Rigidbody& rb);
  void syncCollider(Collider& c);
  void markDirty(Collider& c);
  void markDirty(Rigidbody& rb);
  void markBelow(Transform& t);
  template <class T>
  static std::vector<T*> takeMarked(std::vector<T*>& marked);
  void reresolveBelow(Rigidbody& rb);
  void createBody(Rigidbody& rb);
  void destroyBody(Rigidbody& rb);
  void renewIfEmpty();
  void destroyOwnStatic(Collider& c);
  void applyMass(Rigidbody& rb);
  void applyConstraints(Rigidbody& rb);
  void buildFixtures(Collider& c, std::vector<ColliderPiece>&& pieces);
  void destroyFixtures(Collider& c);
  void resolveBody(Collider& c);
  void refreshFixtureProperties(Collider& c);
  void afterStepBodies();
  void endPairsOf(Collider& c);
  void deliver(Collider& to, Collider& other, int kind);
  bool pairQualifies(const Collider& t, const Collider& o) const;
  void markMoved(Collider& c);
  void markOverlap(Collider& x, Collider& y);
  void findTriggerPairs();
  std::vector<Collider*> overlapShape(const void* shape, const void* xf, LayerMask mask, bool hitTriggers);

  World& world_;
  PhysicsSettings settings_;
  std::unique_ptr<Impl> impl_;
  std::vector<Rigidbody*> bodies_;
  std::vector<Collider*> colliders_;
  std::vector<PlatformEffector*> effectors_;
  std::vector<Collider*> pending_;    // registered since the last sync
  std::vector<Collider*> movedList_;  // moved or changed since the last trigger pass
  std::vector<Collider*> dirty_;      // to look at in the next step (fields or transforms changed)
  std::vector<Rigidbody*> pendingBodies_;
  std::vector<Rigidbody*> dirtyBodies_;  // to look at in the next step
  std::map<PairKey, PairState> pairs_;
  std::uint64_t nextId_ = 1;
  std::uint64_t generation_ = 0;
  bool adopted_ = false;
  static inline int observers_ = 0;
  bool unloading_ = false;
  bool matrixChanged_ = false;
  int dispatchDepth_ = 0;
  bool flushing_ = false;
  std::deque<PairState> deferredExits_;
};

}  // namespace qb
