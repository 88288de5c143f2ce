#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PlatformEffector.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/Geometry2D.h"
#include "engine/physics/detail/Units.h"

namespace qb {

using phys::colliderOf;
using phys::fromB2;
using phys::kScale;
using phys::toB2;

namespace phys {
bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

std::string objectPath(const GameObject& g) {
  std::string p = g.name();
  for (const Transform* t = g.transform().parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
  return p;
}

std::string describe(const Component& c) { return c.className() + " on '" + objectPath(c.gameObject()) + "'"; }
}  // namespace phys

namespace {
enum Report { kEnter = 0, kStay = 1, kExit = 2 };
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Longest ray we trace, world units (a ray "without end" stops here).
constexpr float kLongestRay = 10000.0f;
constexpr float kWeld = b2_linearSlop * 1.01f;  // Box2D units

b2BodyType toB2(BodyType t) {
  switch (t) {
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

bool touching(b2Body* b) {
  for (b2ContactEdge* ce = b->GetContactList(); ce; ce = ce->next) {
    const b2Contact* c = ce->contact;
    if (c->IsTouching() && c->IsEnabled() && !c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor())
      return true;
  }
  return false;
}

bool isDynamic(const b2Fixture* f) { return f->GetBody()->GetType() == b2_dynamicBody; }

// Two shapes whose boxes lie apart by more than this (Box2D units) cannot overlap: the exact
// test counts shapes within 10 float epsilons as touching, and this leaves room for rounding.
constexpr float kApart = 1e-3f;

// Whether the boxes are apart; a shape's box (Box2D keeps it with the fixture, taken around its
// pose after the step) holds the whole shape, its rounding radius included, so the exact overlap
// test of two shapes whose boxes are apart can only say no.
bool apart(const b2AABB& a, const b2AABB& b) {
  return b.lowerBound.x - a.upperBound.x > kApart || a.lowerBound.x - b.upperBound.x > kApart ||
         b.lowerBound.y - a.upperBound.y > kApart || a.lowerBound.y - b.upperBound.y > kApart;
}

// Marks the body so Box2D looks for new contacts at the start of the next step (a layer or
// trigger change then shows at once rather than one step later).
void poke(b2Body* b) { b->SetTransform(b->GetPosition(), b->GetAngle()); }

}  // namespace

// ---- Box2D callbacks ---------------------------------------------------------------------

struct PhysicsWorld::Impl : public b2ContactFilter, public b2ContactListener {
  Impl(PhysicsWorld& o, const b2Vec2& g) : owner(o), world(g) {
    world.SetContactFilter(this);
    world.SetContactListener(this);
    b2BodyDef d;
    d.type = b2_staticBody;
    ground = world.CreateBody(&d);
  }
  PhysicsWorld& owner;
  b2World world;
  b2Body* ground = nullptr;  // anchor of the joints that freeze axes
  struct OneWay {
    bool pass = false;
    float offset = 0.0f;
    float arc = 0.0f;
  };
  std::unordered_map<const b2Contact*, OneWay> oneWay;

  // Trigger areas get (sensor) contacts too: Box2D's incremental pair finding then offers every
  // trigger pair that has a dynamic body; the overlap itself is tested after the step.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    const Collider* ca = colliderOf(a);
    const Collider* cb = colliderOf(b);
    return ca && cb && owner.settings_.collides(ca->builtLayer_, cb->builtLayer_);
  }

  void EndContact(b2Contact* c) override { oneWay.erase(c); }

  static PlatformEffector* effectorOf(const Collider* c) {
    PlatformEffector* e = c ? c->effector_.get() : nullptr;
    return e && e->isActiveAndEnabled() ? e : nullptr;
  }

  // One-way platforms: the decision is taken when the contact starts touching, from the side the
  // other body meets; a contact that passes keeps passing until the two separate.
  void PreSolve(b2Contact* c, const b2Manifold*) override {
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    PlatformEffector* ea = effectorOf(colliderOf(fa));
    PlatformEffector* eb = ea ? nullptr : effectorOf(colliderOf(fb));
    PlatformEffector* e = ea ? ea : eb;
    if (!e) return;
    b2Fixture* platform = ea ? fa : fb;
    auto it = oneWay.find(c);
    const bool decide =
        it == oneWay.end() ||
        (!it->second.pass && (it->second.offset != e->rotationalOffset || it->second.arc != e->surfaceArc));
    if (decide) {
      b2WorldManifold wm;
      c->GetWorldManifold(&wm);
      const b2Vec2 n = ea ? wm.normal : -wm.normal;  // from the platform toward the other body
      const float up = platform->GetBody()->GetAngle() + deg2rad(e->rotationalOffset);
      const b2Vec2 u(-std::sin(up), std::cos(up));
      const float halfArc = deg2rad(std::clamp(e->surfaceArc, 0.0f, 360.0f)) * 0.5f;
      OneWay s;
      s.pass = !(b2Dot(n, u) > std::cos(halfArc) + 1e-3f);
      s.offset = e->rotationalOffset;
      s.arc = e->surfaceArc;
      it = oneWay.insert_or_assign(c, s).first;
    }
    if (it->second.pass) c->SetEnabled(false);
  }
};

// ---- life ------------------------------------------------------------------------------------

float PhysicsWorld::maxSpeed(float step) { return b2_maxTranslation / kScale / step; }

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), impl_(std::make_unique<Impl>(*this, toB2(settings_.gravity))) {}

PhysicsWorld::~PhysicsWorld() {
  for (Collider* c : colliders_) {
    c->physics_ = nullptr;
    c->fixtures_.clear();
    c->built_.clear();
    c->ownStatic_ = nullptr;
    c->body_ = nullptr;
    c->resolved_ = false;
    c->pairCount_ = 0;
    c->dirty_ = false;
    c->slot_ = static_cast<size_t>(-1);
  }
  for (Rigidbody* rb : bodies_) {
    if (rb->overridden_) rb->transform().clearRenderOverride();
    rb->overridden_ = false;
    rb->physics_ = nullptr;
    rb->body_ = nullptr;
    rb->joint_ = nullptr;
    rb->attached_.clear();
    rb->dirty_ = false;
    rb->slot_ = static_cast<size_t>(-1);
  }
  for (PlatformEffector* e : effectors_) e->physics_ = nullptr;
  world_.removeSubsystem(this);
}

size_t PhysicsWorld::awakeBodyCount() const {
  size_t n = 0;
  for (const b2Body* b = impl_->world.GetBodyList(); b; b = b->GetNext())
    n += b->GetType() != b2_staticBody && b->IsAwake();
  return n;
}

size_t PhysicsWorld::contactCount() const { return static_cast<size_t>(impl_->world.GetContactCount()); }

void PhysicsWorld::loadSettings(const std::string& path) { applySettings(PhysicsSettings::load(path)); }

void PhysicsWorld::applySettings(const PhysicsSettings& s) {
  settings_ = s;
  for (int i = 0; i < 32; ++i) layers::setName(i, settings_.names[static_cast<size_t>(i)]);
  impl_->world.SetGravity(toB2(settings_.gravity));
  matrixChanged_ = true;
}

void PhysicsWorld::setGravity(const Vec2& g) {
  if (!phys::finite(g)) {
    log::error("physics: gravity (", g.x, ", ", g.y, ") refused: not finite");
    return;
  }
  settings_.gravity = g;
  impl_->world.SetGravity(toB2(g));
}

bool PhysicsWorld::setLayersCollide(int a, int b, bool on) {
  if (!settings_.setCollides(a, b, on)) return false;
  matrixChanged_ = true;
  return true;
}

// ---- registration -----------------------------------------------------------------------------

void PhysicsWorld::addCollider(Collider& c) {
  if (c.physics_ == this) return;
  c.physics_ = this;
  c.slot_ = colliders_.size();
  colliders_.push_back(&c);
  c.resolved_ = false;
  c.needsBuild_ = true;
  c.problem_.clear();
  pending_.push_back(&c);
  c.transform().watch(Transform::kWatchPhysics);
  markDirty(c);
}

void PhysicsWorld::markDirty(Collider& c) {
  if (c.dirty_) return;
  c.dirty_ = true;
  dirty_.push_back(&c);
}

void PhysicsWorld::markDirty(Rigidbody& rb) {
  if (rb.dirty_) return;
  rb.dirty_ = true;
  dirtyBodies_.push_back(&rb);
}

void PhysicsWorld::markBelow(Transform& t) {
  if (!t.watched(Transform::kWatchPhysics)) return;
  for (auto& comp : t.gameObject().components()) {
    if (auto* c = componentCast<Collider>(comp.get())) {
      if (c->physics_ == this) markDirty(*c);
    } else if (auto* rb = componentCast<Rigidbody>(comp.get()); rb && rb->physics_ == this) {
      markDirty(*rb);
    }
  }
  for (Transform* ch : t.children()) markBelow(*ch);
}

void PhysicsWorld::removeCollider(Collider& c, bool report) {
  if (c.physics_ != this) return;
  if (report) endPairsOf(c);
  else {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
      if (it->second.a == &c || it->second.b == &c) {
        it->second.a->pairCount_--;
        it->second.b->pairCount_--;
        it = pairs_.erase(it);
      } else {
        ++it;
      }
    }
  }
  destroyFixtures(c);
  destroyOwnStatic(c);
  if (c.body_) {
    auto& v = c.body_->attached_;
    v.erase(std::remove(v.begin(), v.end(), &c), v.end());
  }
  c.body_ = nullptr;
  c.resolved_ = false;
  const size_t i = c.slot_;
  colliders_[i] = colliders_.back();
  colliders_[i]->slot_ = i;
  colliders_.pop_back();
  c.slot_ = static_cast<size_t>(-1);
  c.physics_ = nullptr;
  pending_.erase(std::remove(pending_.begin(), pending_.end(), &c), pending_.end());
  if (c.moved_) movedList_.erase(std::remove(movedList_.begin(), movedList_.end(), &c), movedList_.end());
  c.moved_ = false;
  if (c.dirty_) dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), &c), dirty_.end());
  c.dirty_ = false;
}

void PhysicsWorld::markMoved(Collider& c) {
  if (c.moved_) return;
  c.moved_ = true;
  movedList_.push_back(&c);
}

namespace {
void forEachColliderBelow(GameObject& g, const std::function<void(Collider&)>& fn) {
  // The (kept) look-up first: an object with many components and no collider costs no walk.
  if (g.getComponent<Collider>())
    for (auto& comp : g.components())
      if (auto* c = componentCast<Collider>(comp.get())) fn(*c);
  for (Transform* ch : g.transform().children()) forEachColliderBelow(ch->gameObject(), fn);
}
}  // namespace

void PhysicsWorld::addBody(Rigidbody& rb) {
  if (rb.physics_ == this) return;
  rb.physics_ = this;
  rb.slot_ = bodies_.size();
  bodies_.push_back(&rb);
  pendingBodies_.push_back(&rb);
  rb.transform().watch(Transform::kWatchPhysics);
  markDirty(rb);
  // Colliders below now ride on this body (or on it rather than on a body further up).
  reresolveBelow(rb);
}

void PhysicsWorld::reresolveBelow(Rigidbody& rb) {
  forEachColliderBelow(rb.gameObject(), [this](Collider& c) {
    if (c.physics_ != this) return;
    c.resolved_ = false;
    markDirty(c);
  });
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
  if (rb.physics_ != this) return;
  destroyBody(rb);
  const size_t i = rb.slot_;
  bodies_[i] = bodies_.back();
  bodies_[i]->slot_ = i;
  bodies_.pop_back();
  rb.slot_ = static_cast<size_t>(-1);
  rb.physics_ = nullptr;
  pendingBodies_.erase(std::remove(pendingBodies_.begin(), pendingBodies_.end(), &rb), pendingBodies_.end());
  if (rb.dirty_) dirtyBodies_.erase(std::remove(dirtyBodies_.begin(), dirtyBodies_.end(), &rb), dirtyBodies_.end());
  rb.dirty_ = false;
}

void PhysicsWorld::addEffector(PlatformEffector& e) {
  if (e.physics_ == this) return;
  e.physics_ = this;
  effectors_.push_back(&e);
  e.appliedOffset_ = e.rotationalOffset;
  e.appliedArc_ = e.surfaceArc;
  for (auto& comp : e.gameObject().components())
    if (auto* c = componentCast<Collider>(comp.get())) c->effector_ = Handle<PlatformEffector>(&e);
  wakeBodiesTouching(e.gameObject());
}

void PhysicsWorld::removeEffector(PlatformEffector& e) {
  if (e.physics_ != this) return;
  e.physics_ = nullptr;
  effectors_.erase(std::remove(effectors_.begin(), effectors_.end(), &e), effectors_.end());
  wakeBodiesTouching(e.gameObject());
}

void PhysicsWorld::wakeBodiesTouching(GameObject& g) {
  // Resting bodies sleep; one standing on a platform must wake to notice the platform changed.
  for (auto& comp : g.components()) {
    auto* c = componentCast<Collider>(comp.get());
    if (!c || c->fixtures_.empty()) continue;
    for (b2ContactEdge* ce = c->fixtures_.front()->GetBody()->GetContactList(); ce; ce = ce->next)
      ce->other->SetAwake(true);
  }
}

void PhysicsWorld::adoptExisting() {
  adopted_ = true;
  // Components enabled before this module joined the world.
  const auto& all = world_.allComponents();
  for (size_t i = 0; i < all.size(); ++i) {
    Component* comp = all[i];
    if (!comp || !comp->alive() || !comp->isActiveAndEnabled()) continue;
    if (auto* rb = componentCast<Rigidbody>(comp); rb && !rb->physics_) addBody(*rb);
    else if (auto* c = componentCast<Collider>(comp); c && !c->physics_) addCollider(*c);
  }
}

// ---- bodies -----------------------------------------------------------------------------------

void PhysicsWorld::createBody(Rigidbody& rb) {
  const phys::Frame2D f = phys::frameOf(rb.transform());
  const std::uint64_t key = phys::chainKey(&rb.transform(), nullptr);
  if (!phys::inWorld(f.origin) || !std::isfinite(f.angle)) {
    if (rb.poseKey_ != key)
      log::error("physics: ", phys::describe(rb),
                 ": its position or rotation is not finite or lies outside the world; the body waits for a valid one");
    rb.poseKey_ = key;
    return;
  }
  b2BodyDef d;
  d.type = toB2(rb.type_);
  d.position = toB2(f.origin);
  d.angle = f.angle;
  if (rb.type_ != BodyType::Static) {
    d.linearVelocity = toB2(rb.velocity_);
    d.angularVelocity = deg2rad(rb.angularVelocity_);
  }
  d.linearDamping = rb.drag_;
  d.angularDamping = rb.angularDrag_;
  d.gravityScale = rb.gravityScale_;
  d.bullet = rb.continuous_;
  d.fixedRotation = hasAll(rb.constraints_, RigidbodyConstraints::FreezeRotation);
  d.userData.pointer = reinterpret_cast<std::uintptr_t>(&rb);
  rb.body_ = impl_->world.CreateBody(&d);
  rb.velocityDirty_ = rb.angularDirty_ = false;
  rb.appliedType_ = rb.type_;
  rb.appliedMass_ = rb.mass_;
  rb.appliedConstraints_ = rb.constraints_;
  rb.appliedCom_ = rb.com_;
  rb.appliedGravityScale_ = rb.gravityScale_;
  rb.appliedDrag_ = rb.drag_;
  rb.appliedAngularDrag_ = rb.angularDrag_;
  rb.appliedContinuous_ = rb.continuous_;
  rb.poseKey_ = key;
  rb.frameScale_ = f.scale;
  rb.frameMirrored_ = f.mirrored;
  ++rb.frameRev_;
  rb.frozenAt_ = f.origin;
  const Vec3 p = rb.transform().position();
  rb.prevPos_ = rb.curPos_ = Vec3(f.origin, p.z);
  rb.prevAngle_ = rb.curAngle_ = f.angle;
  rb.massDirty_ = true;
  rb.jointDirty_ = true;
  reresolveBelow(rb);  // colliders that waited for the body ride on it now
}

void PhysicsWorld::destroyBody(Rigidbody& rb) {
  for (Collider* c : rb.attached_) {
    destroyFixtures(*c);
    c->body_ = nullptr;
    c->resolved_ = false;
    markDirty(*c);
  }
  rb.attached_.clear();
  if (rb.joint_) impl_->world.DestroyJoint(rb.joint_);
  rb.joint_ = nullptr;
  if (rb.body_) impl_->world.DestroyBody(rb.body_);
  rb.body_ = nullptr;
  if (rb.overridden_) rb.transform().clearRenderOverride();
  rb.overridden_ = false;
  renewIfEmpty();
}

void PhysicsWorld::renewIfEmpty() {
  // A Box2D world keeps traces of the bodies it had (its proxy ids are reused in the order they
  // were freed, and the order of new contacts follows them): an emptied world is replaced by a
  // fresh one, so a scene plays the same whatever was loaded before it (a replay starts there).
  if (impl_->world.GetBodyCount() != 1 || impl_->world.IsLocked()) return;
  const b2Vec2 g = impl_->world.GetGravity();
  impl_ = std::make_unique<Impl>(*this, g);
}

void PhysicsWorld::syncBody(Rigidbody& rb) {
  if (!rb.body_) {
    createBody(rb);
    if (!rb.body_) return;
  }
  b2Body* b = rb.body_;
  Transform& t = rb.transform();
  const std::uint64_t key = phys::chainKey(&t, nullptr);
  if (key != rb.poseKey_) {
    // Game code moved the object: the body jumps there (keeping its velocity).
    rb.poseKey_ = key;
    const phys::Frame2D f = phys::frameOf(t);
    if (!phys::inWorld(f.origin) || !std::isfinite(f.angle)) {
      log::error("physics: ", phys::describe(rb),
                 ": its position or rotation is not finite or lies outside the world; the body keeps its last pose");
    } else {
      b->SetTransform(toB2(f.origin), f.angle);
      b->SetAwake(true);
      if (std::abs(f.scale.x - rb.frameScale_.x) > 1e-6f || std::abs(f.scale.y - rb.frameScale_.y) > 1e-6f ||
          f.mirrored != rb.frameMirrored_) {
        rb.frameScale_ = f.scale;
        rb.frameMirrored_ = f.mirrored;
        ++rb.frameRev_;
        rb.massDirty_ = true;
      }
      const float z = t.position().z;
      rb.prevPos_ = rb.curPos_ = Vec3(f.origin, z);
      rb.prevAngle_ = rb.curAngle_ = f.angle;
      rb.frozenAt_ = f.origin;
      rb.jointDirty_ = true;
      for (Collider* c : rb.attached_) markMoved(*c);
    }
  }

  // Fields that game code or data may have changed.
  auto checkNumber = [&](float& field, float& applied, const char* what, bool nonNegative) {
    if (field == applied) return false;
    if (!std::isfinite(field) || (nonNegative && field < 0.0f)) {
      log::error("physics: ", phys::describe(rb), ": ", what, " ", field, " refused (must be a finite",
                 nonNegative ? " non-negative" : "", " number); kept ", applied);
      field = applied;
      return false;
    }
    applied = field;
    return true;
  };
  if (checkNumber(rb.gravityScale_, rb.appliedGravityScale_, "gravity scale", false))
    b->SetGravityScale(rb.gravityScale_);
  if (checkNumber(rb.drag_, rb.appliedDrag_, "drag", true)) b->SetLinearDamping(rb.drag_);
  if (checkNumber(rb.angularDrag_, rb.appliedAngularDrag_, "angular drag", true)) b->SetAngularDamping(rb.angularDrag_);
  if (rb.mass_ != rb.appliedMass_) {
    if (!(std::isfinite(rb.mass_) && rb.mass_ > 0.0f)) {
      log::error("physics: ", phys::describe(rb), ": mass ", rb.mass_,
                 " refused (must be a finite positive number); kept ", rb.appliedMass_);
      rb.mass_ = rb.appliedMass_;
    } else {
      rb.appliedMass_ = rb.mass_;
      rb.massDirty_ = true;
    }
  }
  if (rb.continuous_ != rb.appliedContinuous_) {
    rb.appliedContinuous_ = rb.continuous_;
    b->SetBullet(rb.continuous_);
  }
  if (rb.type_ != rb.appliedType_) {
    rb.appliedType_ = rb.type_;
    b->SetType(toB2(rb.type_));
    b->SetAwake(true);
    if (rb.type_ == BodyType::Static) {
      rb.velocity_ = Vec2(0.0f);
      rb.angularVelocity_ = 0.0f;
    }
    rb.massDirty_ = true;
    rb.jointDirty_ = true;
    for (Collider* c : rb.attached_) markMoved(*c);
  }
  if (rb.constraints_ != rb.appliedConstraints_) {
    const bool rotWas = hasAll(rb.appliedConstraints_, RigidbodyConstraints::FreezeRotation);
    const bool rotNow = hasAll(rb.constraints_, RigidbodyConstraints::FreezeRotation);
    rb.appliedConstraints_ = rb.constraints_;
    if (rotWas != rotNow) {
      b->SetFixedRotation(rotNow);
      if (rotNow) rb.angularVelocity_ = 0.0f;
      rb.massDirty_ = true;
    }
    rb.frozenAt_ = fromB2(b->GetPosition());
    rb.jointDirty_ = true;
    b->SetAwake(true);
  }
  if (rb.com_.custom != rb.appliedCom_.custom || rb.com_.point != rb.appliedCom_.point) {
    rb.appliedCom_ = rb.com_;
    rb.massDirty_ = true;
  }
  if (rb.type_ == BodyType::Static) {
    rb.velocityDirty_ = rb.angularDirty_ = false;
    return;
  }
  if (rb.velocityDirty_) {
    Vec2 v = rb.velocity_;
    if (hasAll(rb.constraints_, RigidbodyConstraints::FreezePositionX)) v.x = 0.0f;
    if (hasAll(rb.constraints_, RigidbodyConstraints::FreezePositionY)) v.y = 0.0f;
    rb.velocity_ = v;
    b->SetLinearVelocity(toB2(v));
    rb.velocityDirty_ = false;
  }
  if (rb.angularDirty_) {
    if (hasAll(rb.constraints_, RigidbodyConstraints::FreezeRotation)) rb.angularVelocity_ = 0.0f;
    b->SetAngularVelocity(deg2rad(rb.angularVelocity_));
    rb.angularDirty_ = false;
  }
}

void PhysicsWorld::applyMass(Rigidbody& rb) {
  rb.massDirty_ = false;
  b2Body* b = rb.body_;
  if (!b || b->GetType() != b2_dynamicBody) return;
  // Shapes give the centroid and the spread of the mass; the mass itself is ours.
  b->ResetMassData();
  b2MassData md;
  b->GetMassData(&md);
  const float m = rb.mass_;
  const b2Vec2 c0 = md.center;
  float ic = md.I - md.mass * b2Dot(c0, c0);
  ic = (md.mass > 0.0f && ic > 0.0f) ? ic * (m / md.mass) : 0.0f;
  b2Vec2 c = c0;
  if (rb.com_.custom) {
    const Vec2 p = rb.com_.point * rb.frameScale_;
    c = toB2(Vec2(rb.frameMirrored_ ? -p.x : p.x, p.y));
  }
  float iAtCentre = ic + m * b2DistanceSquared(c, c0);
  if (!(iAtCentre > 1e-9f)) iAtCentre = 0.0f;  // no shape to turn: the body keeps its angle
  b2MassData out;
  out.mass = m;
  out.center = c;
  out.I = iAtCentre > 0.0f ? iAtCentre + m * b2Dot(c, c) : 0.0f;
  b->SetMassData(&out);
}

void PhysicsWorld::applyConstraints(Rigidbody& rb) {
  rb.jointDirty_ = false;
  if (rb.joint_) impl_->world.DestroyJoint(rb.joint_);
  rb.joint_ = nullptr;
  b2Body* b = rb.body_;
  if (!b || rb.type_ != BodyType::Dynamic) return;
  const bool fx = hasAll(rb.constraints_, RigidbodyConstraints::FreezePositionX);
  const bool fy = hasAll(rb.constraints_, RigidbodyConstraints::FreezePositionY);
  if (!fx && !fy) return;
  rb.frozenAt_ = fromB2(b->GetPosition());
  if (fx && fy) {
    b2RevoluteJointDef jd;
    jd.Initialize(impl_->ground, b, b->GetPosition());
    rb.joint_ = impl_->world.CreateJoint(&jd);
  } else {
    // A wheel joint without a spring: free along one axis, free to turn.
    b2WheelJointDef jd;
    jd.Initialize(impl_->ground, b, b->GetPosition(), fx ? b2Vec2(0.0f, 1.0f) : b2Vec2(1.0f, 0.0f));
    jd.stiffness = 0.0f;
    jd.damping = 0.0f;
    rb.joint_ = impl_->world.CreateJoint(&jd);
  }
}

// ---- colliders --------------------------------------------------------------------------------

void PhysicsWorld::destroyFixtures(Collider& c) {
  if (!c.fixtures_.empty()) {
    b2Body* b = c.fixtures_.front()->GetBody();
    for (b2Fixture* f : c.fixtures_) b->DestroyFixture(f);
    if (c.body_) c.body_->massDirty_ = true;
  }
  c.fixtures_.clear();
  c.built_.clear();
}

void PhysicsWorld::destroyOwnStatic(Collider& c) {
  if (c.ownStatic_) {
    destroyFixtures(c);
    impl_->world.DestroyBody(c.ownStatic_);
  }
  c.ownStatic_ = nullptr;
  renewIfEmpty();
}

void PhysicsWorld::resolveBody(Collider& c) {
  c.resolved_ = true;
  Rigidbody* found = nullptr;
  for (GameObject* g = &c.gameObject(); g && !found;) {
    found = g->getComponent<Rigidbody>();
    Transform* p = g->transform().parent();
    g = p ? &p->gameObject() : nullptr;
  }
  Rigidbody* live = (found && found->physics_ == this && found->body_) ? found : nullptr;
  c.waiting_ = found && !live;  // its body is disabled or not yet valid: the collider waits
  if (live != c.body_) {
    destroyFixtures(c);
    if (c.body_) {
      auto& v = c.body_->attached_;
      v.erase(std::remove(v.begin(), v.end(), &c), v.end());
    }
    c.body_ = live;
    if (live) live->attached_.push_back(&c);
    c.needsBuild_ = true;
  }
  if (live || c.waiting_) destroyOwnStatic(c);
}

namespace {
// Checks the pieces in Box2D units; returns why they cannot be simulated, or "".
std::string checkPieces(std::vector<ColliderPiece>& pieces) {
  for (ColliderPiece& p : pieces) {
    for (Vec2& v : p.points) v *= kScale;
    p.radius *= kScale;
    for (const Vec2& v : p.points)
      if (!phys::inWorld(v * phys::kInvScale)) return "its shape is not finite or reaches outside the world";
    switch (p.kind) {
      case ColliderPiece::Kind::Circle:
        if (!(p.radius >= b2_linearSlop)) return "its radius is too small to simulate";
        break;
      case ColliderPiece::Kind::Polygon: {
        std::vector<Vec2> hull = phys::convexHull(p.points, 0.5f * b2_linearSlop);
        if (hull.size() < 3 || hull.size() > b2_maxPolygonVertices ||
            phys::signedArea2(hull) < 2.0f * b2_linearSlop * b2_linearSlop)
          return "its shape is too small or too thin to simulate";
        p.points = std::move(hull);
        break;
      }
      case ColliderPiece::Kind::Loop:
      case ColliderPiece::Kind::Chain: {
        const bool loop = p.kind == ColliderPiece::Kind::Loop;
        p.points = phys::dropNearDuplicates(p.points, kWeld, loop);
        if (p.points.size() < (loop ? 3u : 2u)) return "its outline is too short to simulate";
        if (loop && std::abs(phys::signedArea2(p.points)) < 2.0f * b2_linearSlop * b2_linearSlop)
          return "its outline encloses no area";
        break;
      }
    }
  }
  return "";
}
}  // namespace

void PhysicsWorld::syncCollider(Collider& c) {
  const bool fresh = !c.resolved_;
  if (fresh) resolveBody(c);
  if (c.waiting_) {
    destroyFixtures(c);
    return;
  }
  Transform& t = c.transform();
  const Transform* stop = c.body_ ? &c.body_->transform() : nullptr;
  std::uint64_t key = phys::chainKey(&t, stop);
  if (key != c.poseKey_ && !fresh) {
    // The hierarchy may have changed: find the body again.
    resolveBody(c);
    if (c.waiting_) {
      destroyFixtures(c);
      return;
    }
    stop = c.body_ ? &c.body_->transform() : nullptr;
    key = phys::chainKey(&t, stop);
  }
  const bool frameChanged = c.body_ && c.bodyFrameRev_ != c.body_->frameRev_;
  const bool poseChanged = key != c.poseKey_;

  if (c.needsBuild_ || frameChanged || poseChanged) {
    c.poseKey_ = key;
    c.needsBuild_ = false;
    if (c.body_) c.bodyFrameRev_ = c.body_->frameRev_;
    phys::Frame2D local;  // the collider's frame in its body's frame
    phys::Frame2D pose;   // the static body's pose (colliders without a Rigidbody)
    if (c.body_) {
      const phys::Frame2D bf = phys::frameOf(c.body_->transform());
      phys::Frame2D bodyPose;
      bodyPose.origin = bf.origin;
      bodyPose.angle = bf.angle;
      local = phys::relativeFrame(bodyPose, t.worldMatrix());
    } else {
      const phys::Frame2D f = phys::frameOf(t);
      pose.origin = f.origin;
      pose.angle = f.angle;
      local.scale = f.scale;
      local.mirrored = f.mirrored;
    }
    std::vector<ColliderPiece> pieces;
    std::string problem = c.buildPieces(local.scale, pieces);
    if (problem.empty() && (!phys::inWorld(pose.origin) || !std::isfinite(pose.angle) || !phys::inWorld(local.origin) ||
                            !std::isfinite(local.angle)))
      problem = "its position or rotation is not finite or lies outside the world";
    if (problem.empty()) {
      for (ColliderPiece& p : pieces) {
        for (Vec2& v : p.points) v = local.applyScaled(v);
        // A mirror flips the winding; keep loops running the way they were authored.
        if (local.mirrored && p.kind != ColliderPiece::Kind::Circle) std::reverse(p.points.begin(), p.points.end());
      }
      if (pieces.empty()) problem = "it has no shape";
    }
    if (problem.empty()) problem = checkPieces(pieces);
    if (!problem.empty()) {
      if (problem != c.problem_)
        log::error("physics: ", phys::describe(c), ": ", problem, "; the collider is left out");
      c.problem_ = problem;
      destroyFixtures(c);
      return;
    }
    c.problem_.clear();
    if (!c.body_) {
      if (!c.ownStatic_) {
        b2BodyDef d;
        d.type = b2_staticBody;
        d.position = toB2(pose.origin);
        d.angle = pose.angle;
        c.ownStatic_ = impl_->world.CreateBody(&d);
      } else if (c.ownStatic_->GetPosition() != toB2(pose.origin) || c.ownStatic_->GetAngle() != pose.angle) {
        c.ownStatic_->SetTransform(toB2(pose.origin), pose.angle);
        markMoved(c);
      }
    }
    if (pieces != c.built_ || c.fixtures_.empty()) {
      destroyFixtures(c);
      buildFixtures(c, std::move(pieces));
      markMoved(c);
    }
  }
  if (!c.fixtures_.empty()) refreshFixtureProperties(c);
}

void PhysicsWorld::buildFixtures(Collider& c, std::vector<ColliderPiece>&& pieces) {
  b2Body* b = c.body_ ? c.body_->body_ : c.ownStatic_;
  c.builtLayer_ = c.gameObject().layer();
  c.builtTrigger_ = c.isTrigger_;
  c.builtFriction_ = std::isfinite(c.friction_) && c.friction_ >= 0.0f ? c.friction_ : 0.0f;
  c.builtBounciness_ = std::isfinite(c.bounciness_) && c.bounciness_ >= 0.0f ? c.bounciness_ : 0.0f;
  b2FixtureDef fd;
  fd.friction = c.builtFriction_;
  fd.restitution = c.builtBounciness_;
  fd.density = c.isTrigger_ ? 0.0f : 1.0f;  // trigger areas do not shift the centre of mass
  fd.isSensor = c.isTrigger_;
  fd.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
  auto add = [&](const b2Shape& s) {
    fd.shape = &s;
    c.fixtures_.push_back(b->CreateFixture(&fd));
  };
  std::vector<b2Vec2> v;
  for (const ColliderPiece& p : pieces) {
    v.clear();
    for (const Vec2& q : p.points) v.emplace_back(q.x, q.y);
    switch (p.kind) {
      case ColliderPiece::Kind::Circle: {
        b2CircleShape s;
        s.m_p = v[0];
        s.m_radius = p.radius;
        add(s);
        break;
      }
      case ColliderPiece::Kind::Polygon: {
        b2PolygonShape s;
        s.Set(v.data(), static_cast<int32>(v.size()));
        add(s);
        break;
      }
      case ColliderPiece::Kind::Loop: {
        b2ChainShape s;
        s.CreateLoop(v.data(), static_cast<int32>(v.size()));
        add(s);
        break;
      }
      case ColliderPiece::Kind::Chain:
        for (size_t i = 0; i + 1 < v.size(); ++i) {
          b2EdgeShape s;
          s.SetTwoSided(v[i], v[i + 1]);
          add(s);
        }
        break;
    }
  }
  for (ColliderPiece& p : pieces) {  // keep them in world units to compare with the next build
    for (Vec2& q : p.points) q *= phys::kInvScale;
    p.radius *= phys::kInvScale;
  }
  c.built_ = std::move(pieces);
  c.effector_ = Handle<PlatformEffector>(c.gameObject().getComponent<PlatformEffector>());
  if (c.body_) c.body_->massDirty_ = true;
}

void PhysicsWorld::refreshFixtureProperties(Collider& c) {
  const int layer = c.gameObject().layer();
  b2Body* b = c.fixtures_.front()->GetBody();
  bool refilter = false;
  if (c.isTrigger_ != c.builtTrigger_) {
    c.builtTrigger_ = c.isTrigger_;
    for (b2Fixture* f : c.fixtures_) {
      f->SetSensor(c.isTrigger_);
      f->SetDensity(c.isTrigger_ ? 0.0f : 1.0f);
    }
    if (c.body_) c.body_->massDirty_ = true;
    refilter = true;
  }
  if (layer != c.builtLayer_) {
    c.builtLayer_ = layer;
    refilter = true;
  }
  if (refilter || matrixChanged_) {
    markMoved(c);
    for (b2Fixture* f : c.fixtures_) f->Refilter();
    poke(b);
    b->SetAwake(true);
  }
  if (c.friction_ != c.builtFriction_ || c.bounciness_ != c.builtBounciness_) {
    auto valid = [&](float& v, float& built, const char* what) {
      if (std::isfinite(v) && v >= 0.0f) return (built = v, true);
      log::error("physics: ", phys::describe(c), ": ", what, " ", v, " refused (must be a finite non-negative number)");
      v = built;
      return false;
    };
    valid(c.friction_, c.builtFriction_, "friction");
    valid(c.bounciness_, c.builtBounciness_, "bounciness");
    for (b2Fixture* f : c.fixtures_) {
      f->SetFriction(c.builtFriction_);
      f->SetRestitution(c.builtBounciness_);
    }
    for (b2ContactEdge* ce = b->GetContactList(); ce; ce = ce->next) {
      const Collider* a = colliderOf(ce->contact->GetFixtureA());
      const Collider* o = colliderOf(ce->contact->GetFixtureB());
      if (a == &c || o == &c) {
        ce->contact->ResetFriction();
        ce->contact->ResetRestitution();
      }
    }
  }
}

// ---- the step ---------------------------------------------------------------------------------

// The marked bodies or colliders, unmarked, in the order of their list.
template <class T>
std::vector<T*> PhysicsWorld::takeMarked(std::vector<T*>& marked) {
  std::vector<T*> out;
  out.swap(marked);
  std::sort(out.begin(), out.end(), [](const T* a, const T* b) { return a->slot_ < b->slot_; });
  for (T* x : out) x->dirty_ = false;
  return out;
}

void PhysicsWorld::sync(bool newOnly) {
  if (!adopted_) adoptExisting();
  if (newOnly) {
    std::vector<Rigidbody*> nb;
    nb.swap(pendingBodies_);
    std::vector<Collider*> nc;
    nc.swap(pending_);
    for (Rigidbody* rb : nb)
      if (rb->physics_ == this) syncBody(*rb);
    for (Collider* c : nc)
      if (c->physics_ == this) syncCollider(*c);
    for (Rigidbody* rb : nb)
      if (rb->physics_ == this) {
        if (rb->massDirty_) applyMass(*rb);
        if (rb->jointDirty_) applyConstraints(*rb);
      }
    return;
  }
  pendingBodies_.clear();
  pending_.clear();
  // Only bodies and colliders whose fields, layer or transforms (their own or a parent's) changed
  // since the last look, bodies first, each in the order of its list, so that Box2D gets its
  // calls in the same order as when every one was looked at.
  for (Transform* t : world_.takeChanged(Transform::kWatchPhysics)) markBelow(*t);
  if (matrixChanged_)
    for (Collider* c : colliders_) markDirty(*c);
  for (Rigidbody* rb : takeMarked(dirtyBodies_))
    if (rb->physics_ == this) syncBody(*rb);
  for (Collider* c : takeMarked(dirty_))
    if (c->physics_ == this) syncCollider(*c);
  matrixChanged_ = false;
  for (PlatformEffector* e : effectors_)
    if (e->rotationalOffset != e->appliedOffset_ || e->surfaceArc != e->appliedArc_) {
      e->appliedOffset_ = e->rotationalOffset;
      e->appliedArc_ = e->surfaceArc;
      wakeBodiesTouching(e->gameObject());
    }
  for (Rigidbody* rb : bodies_) {
    if (rb->massDirty_) applyMass(*rb);
    if (rb->jointDirty_) applyConstraints(*rb);
  }
}

void PhysicsWorld::syncTransforms() { sync(false); }

void PhysicsWorld::physicsStep(float dt) {
  unloading_ = false;  // a scene load has finished (or failed) by the time a step runs
  sync(false);
  for (Rigidbody* rb : bodies_) {
    if (rb->body_ && rb->type_ == BodyType::Dynamic && (rb->force_.x != 0.0f || rb->force_.y != 0.0f))
      rb->body_->ApplyForceToCenter(toB2(rb->force_), true);
    rb->force_ = Vec2(0.0f);
  }
  impl_->world.Step(dt, kVelocityIterations, kPositionIterations);
  afterStepBodies();
}

void PhysicsWorld::afterStepBodies() {
  const float restSpeed = kRestSpeed * kScale;
  const float restTurn = deg2rad(kRestTurn);
  for (Rigidbody* rb : bodies_) {
    b2Body* b = rb->body_;
    if (!b || b->GetType() == b2_staticBody) continue;
    // A body asleep since before this step, with its last move drawn and its speed read: the
    // step changed nothing about it.
    if (!b->IsAwake() && rb->prevPos_ == rb->curPos_ && rb->prevAngle_ == rb->curAngle_ &&
        rb->velocity_ == Vec2(0.0f) && rb->angularVelocity_ == 0.0f)
      continue;
    rb->prevPos_ = rb->curPos_;
    rb->prevAngle_ = rb->curAngle_;
    b2Vec2 p = b->GetPosition();
    float a = b->GetAngle();
    b2Vec2 v = b->GetLinearVelocity();
    float w = b->GetAngularVelocity();
    bool setV = false, setP = false;
    if (rb->type_ == BodyType::Dynamic) {
      // Frozen axes hold exactly, whatever the joint's iterations left over.
      const b2Vec2 frozen = toB2(rb->frozenAt_);
      if (hasAll(rb->constraints_, RigidbodyConstraints::FreezePositionX)) {
        if (v.x != 0.0f) v.x = 0.0f, setV = true;
        if (p.x != frozen.x) p.x = frozen.x, setP = true;
      }
      if (hasAll(rb->constraints_, RigidbodyConstraints::FreezePositionY)) {
        if (v.y != 0.0f) v.y = 0.0f, setV = true;
        if (p.y != frozen.y) p.y = frozen.y, setP = true;
      }
      if (touching(b)) {
        if (v.x != 0.0f && std::abs(v.x) < restSpeed) v.x = 0.0f, setV = true;
        if (v.y != 0.0f && std::abs(v.y) < restSpeed) v.y = 0.0f, setV = true;
        if (w != 0.0f && std::abs(w) < restTurn) w = 0.0f, b->SetAngularVelocity(0.0f);
      }
      if (setV) b->SetLinearVelocity(v);
      if (setP) b->SetTransform(p, a);
    }
    rb->velocity_ = fromB2(v);
    rb->angularVelocity_ = rad2deg(w);
    const Vec2 np = fromB2(p);
    Transform& t = rb->transform();
    if (np.x != rb->curPos_.x || np.y != rb->curPos_.y) {
      rb->curPos_ = Vec3(np, rb->curPos_.z);
      t.setPosition(rb->curPos_);
    }
    if (a != rb->curAngle_) {
      // Turn the object about the view axis by what the body turned; a mirrored object turns
      // the other way in its own angles.
      const float d = rad2deg(a - rb->curAngle_);
      Vec3 e = t.localEulerAngles();
      e.z += rb->frameMirrored_ ? -d : d;
      t.setLocalEulerAngles(e);
      rb->curAngle_ = a;
    }
    if (rb->type_ == BodyType::Kinematic && (rb->prevPos_ != rb->curPos_ || rb->prevAngle_ != rb->curAngle_))
      for (Collider* c : rb->attached_) markMoved(*c);
    rb->poseKey_ = phys::chainKey(&t, nullptr);
  }
}

// ---- trigger reports ---------------------------------------------------------------------------

bool PhysicsWorld::pairQualifies(const Collider& t, const Collider& o) const {
  if (!t.body_ && !o.body_) return false;
  if (t.fixtures_.front()->GetBody() == o.fixtures_.front()->GetBody()) return false;
  return settings_.collides(t.builtLayer_, o.builtLayer_);
}

void PhysicsWorld::deliver(Collider& to, Collider& other, int kind) {
  GameObject& go = to.gameObject();
  if (go.alive() && go.activeInHierarchy() && !go.destroyPending()) {
    ++dispatchDepth_;
    const auto& comps = go.components();
    for (size_t i = 0; i < comps.size() && go.activeInHierarchy(); ++i) {
      Component* comp = comps[i].get();
      if (!comp->alive() || !comp->wantsTriggerReport(kind)) continue;
      switch (kind) {
        case kEnter: comp->onTriggerEnter(other); break;
        case kStay: comp->onTriggerStay(other); break;
        default: comp->onTriggerExit(other); break;
      }
    }
    --dispatchDepth_;
  }
  // Leaves caused by a handler wait until every component of this report had its call.
  if (dispatchDepth_ == 0 && !flushing_ && !deferredExits_.empty()) {
    flushing_ = true;
    while (!deferredExits_.empty()) {
      const PairState s = deferredExits_.front();
      deferredExits_.pop_front();
      deliver(*s.a, *s.b, kExit);
      deliver(*s.b, *s.a, kExit);
    }
    flushing_ = false;
  }
}

void PhysicsWorld::endPairsOf(Collider& c) {
  if (c.pairCount_ <= 0) return;
  std::vector<PairState> ended;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->second.a == &c || it->second.b == &c) {
      it->second.a->pairCount_--;
      it->second.b->pairCount_--;
      if (!it->second.fresh) ended.push_back(it->second);
      it = pairs_.erase(it);
    } else {
      ++it;
    }
  }
  if (unloading_) return;
  if (dispatchDepth_ > 0 || flushing_) {
    deferredExits_.insert(deferredExits_.end(), ended.begin(), ended.end());
    return;
  }
  for (const PairState& s : ended) {
    deliver(*s.a, *s.b, kExit);
    deliver(*s.b, *s.a, kExit);
  }
}

namespace {
struct ProxyQuery {
  const b2BroadPhase* bp = nullptr;
  std::function<void(b2Fixture*, int32)> visit;
  bool QueryCallback(int32 proxyId) {
    auto* proxy = static_cast<b2FixtureProxy*>(bp->GetUserData(proxyId));
    visit(proxy->fixture, proxy->childIndex);
    return true;
  }
};
}  // namespace

void PhysicsWorld::markOverlap(Collider& x, Collider& y) {
  const PairKey key = x.id_ < y.id_ ? PairKey(x.id_, y.id_) : PairKey(y.id_, x.id_);
  auto it = pairs_.find(key);
  if (it == pairs_.end()) {
    PairState s;
    s.a = x.id_ < y.id_ ? &x : &y;
    s.b = x.id_ < y.id_ ? &y : &x;
    s.seen = generation_;
    s.a->pairCount_++;
    s.b->pairCount_++;
    pairs_.emplace(key, s);
  } else {
    it->second.seen = generation_;
  }
}

void PhysicsWorld::findTriggerPairs() {
  // Pairs with a dynamic body: Box2D's broadphase already keeps a contact for every pair whose
  // boxes overlap; test the shapes as they stand after the step.
  for (b2Contact* k = impl_->world.GetContactList(); k; k = k->GetNext()) {
    b2Fixture* fa = k->GetFixtureA();
    b2Fixture* fb = k->GetFixtureB();
    if (!fa->IsSensor() && !fb->IsSensor()) continue;
    Collider* a = colliderOf(fa);
    Collider* b = colliderOf(fb);
    if (!a || !b || !pairQualifies(*a, *b)) continue;
    const int32 ia = k->GetChildIndexA(), ib = k->GetChildIndexB();
    if (apart(fa->GetAABB(ia), fb->GetAABB(ib))) continue;
    if (b2TestOverlap(fa->GetShape(), ia, fb->GetShape(), ib, fa->GetBody()->GetTransform(),
                      fb->GetBody()->GetTransform()))
      markOverlap(*a, *b);
  }
  // Pairs without a dynamic body (kinematic with kinematic, static with kinematic): Box2D makes
  // no contacts for them, so look around every such collider that moved or changed this step.
  const b2BroadPhase& bp = impl_->world.GetContactManager().m_broadPhase;
  ProxyQuery q;
  q.bp = &bp;
  Collider* x = nullptr;
  b2Fixture* fx = nullptr;
  int32 childX = 0;
  b2AABB boxX;
  q.visit = [&](b2Fixture* g, int32 childG) {
    Collider* y = colliderOf(g);
    if (!y || y == x || isDynamic(g) || (!x->builtTrigger_ && !y->builtTrigger_) || !pairQualifies(*x, *y)) return;
    if (apart(boxX, g->GetAABB(childG))) return;
    if (b2TestOverlap(fx->GetShape(), childX, g->GetShape(), childG, fx->GetBody()->GetTransform(),
                      g->GetBody()->GetTransform()))
      markOverlap(*x, *y);
  };
  for (Collider* c : movedList_) {
    if (c->fixtures_.empty() || isDynamic(c->fixtures_.front())) continue;
    x = c;
    for (b2Fixture* f : c->fixtures_) {
      fx = f;
      const b2Shape* s = f->GetShape();
      for (int32 i = 0; i < s->GetChildCount(); ++i) {
        childX = i;
        s->ComputeAABB(&boxX, f->GetBody()->GetTransform(), i);
        bp.Query(&q, boxX);
      }
    }
  }
  // Such a pair where neither side moved still overlaps.
  for (auto& [key, st] : pairs_) {
    if (st.seen == generation_ || st.a->moved_ || st.b->moved_ || st.a->fixtures_.empty() || st.b->fixtures_.empty())
      continue;
    if (!isDynamic(st.a->fixtures_.front()) && !isDynamic(st.b->fixtures_.front()) && pairQualifies(*st.a, *st.b))
      st.seen = generation_;
  }
  for (Collider* c : movedList_) c->moved_ = false;
  movedList_.clear();
}

void PhysicsWorld::afterPhysicsStep() {
  ++generation_;
  findTriggerPairs();

  // Leaves first, then for each pair its enter (when new) and its stay.
  std::vector<PairState> ended;
  std::vector<PairKey> live;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->second.seen != generation_) {
      it->second.a->pairCount_--;
      it->second.b->pairCount_--;
      if (!it->second.fresh) ended.push_back(it->second);
      it = pairs_.erase(it);
    } else {
      live.push_back(it->first);
      ++it;
    }
  }
  for (const PairState& st : ended) {
    deliver(*st.a, *st.b, kExit);
    deliver(*st.b, *st.a, kExit);
  }
  for (const PairKey& key : live) {
    auto it = pairs_.find(key);
    if (it == pairs_.end()) continue;
    if (it->second.fresh) {
      it->second.fresh = false;
      Collider* a = it->second.a;
      Collider* b = it->second.b;
      deliver(*a, *b, kEnter);
      if (pairs_.find(key) == pairs_.end()) continue;
      deliver(*b, *a, kEnter);
    }
    for (int side = 0; side < 2; ++side) {
      it = pairs_.find(key);
      if (it == pairs_.end()) break;
      if (side == 0) deliver(*it->second.a, *it->second.b, kStay);
      else deliver(*it->second.b, *it->second.a, kStay);
    }
  }
}

// ---- drawing between steps -----------------------------------------------------------------------

void PhysicsWorld::render(float alpha) {
  for (Rigidbody* rb : bodies_) {
    if (!rb->body_ || rb->type_ == BodyType::Static) continue;
    Transform& t = rb->transform();
    const bool moved = rb->prevPos_ != rb->curPos_ || rb->prevAngle_ != rb->curAngle_;
    if (!moved || phys::chainKey(&t, nullptr) != rb->poseKey_) {
      // At rest, or moved by game code since the step: draw the transform as it is.
      if (rb->overridden_) t.clearRenderOverride();
      rb->overridden_ = false;
      continue;
    }
    const Vec3 pos = glm::mix(rb->prevPos_, rb->curPos_, alpha);
    const float back = (rb->prevAngle_ - rb->curAngle_) * (1.0f - alpha);
    const Quat rot = glm::angleAxis(back, Vec3(0.0f, 0.0f, 1.0f)) * t.rotation();
    t.setRenderOverride(pos, rot);
    rb->overridden_ = true;
  }
}

void PhysicsWorld::sceneUnloading() { unloading_ = true; }
void PhysicsWorld::sceneLoaded(int) { unloading_ = false; }

// ---- queries -----------------------------------------------------------------------------------

namespace {
// Queries walk the same broad phase as the trigger bookkeeping.
using ShapeQuery = ProxyQuery;

bool passes(const Collider* c, LayerMask mask, bool hitTriggers) {
  return c && mask.contains(c->gameObject().layer()) && (hitTriggers || !c->isTrigger());
}

void sortUnique(std::vector<Collider*>& v) {
  std::sort(v.begin(), v.end(), [](const Collider* a, const Collider* b) { return a->id() < b->id(); });
  v.erase(std::unique(v.begin(), v.end()), v.end());
}
}  // namespace

std::vector<Collider*> PhysicsWorld::overlapShape(const void* shapePtr, const void* xfPtr, LayerMask mask,
                                                  bool hitTriggers) {
  const auto& shape = *static_cast<const b2Shape*>(shapePtr);
  const auto& xf = *static_cast<const b2Transform*>(xfPtr);
  std::vector<Collider*> out;
  const b2BroadPhase& bp = impl_->world.GetContactManager().m_broadPhase;
  ShapeQuery q;
  q.bp = &bp;
  q.visit = [&](b2Fixture* g, int32 child) {
    Collider* c = colliderOf(g);
    if (!passes(c, mask, hitTriggers)) return;
    if (b2TestOverlap(&shape, 0, g->GetShape(), child, xf, g->GetBody()->GetTransform())) out.push_back(c);
  };
  b2AABB box;
  shape.ComputeAABB(&box, xf, 0);
  bp.Query(&q, box);
  sortUnique(out);
  return out;
}

std::vector<Collider*> PhysicsWorld::overlapCircle(const Vec2& centre, float radius, LayerMask mask, bool hitTriggers) {
  if (!phys::finite(centre) || !std::isfinite(radius) || radius < 0.0f) {
    log::error("physics: overlapCircle refused: centre (", centre.x, ", ", centre.y, ") radius ", radius);
    return {};
  }
  if (observers_ == 0) sync(true);
  b2CircleShape s;
  s.m_p.SetZero();
  s.m_radius = std::max(radius * kScale, 1e-6f);
  b2Transform xf(toB2(centre), b2Rot(0.0f));
  return overlapShape(&s, &xf, mask, hitTriggers);
}

std::vector<Collider*> PhysicsWorld::overlapBox(const Vec2& centre, const Vec2& size, float angleDeg, LayerMask mask,
                                                bool hitTriggers) {
  if (!phys::finite(centre) || !phys::finite(size) || !std::isfinite(angleDeg) || size.x < 0.0f || size.y < 0.0f) {
    log::error("physics: overlapBox refused: centre (", centre.x, ", ", centre.y, ") size (", size.x, ", ", size.y,
               ")");
    return {};
  }
  if (observers_ == 0) sync(true);
  b2PolygonShape s;
  s.SetAsBox(std::max(size.x * 0.5f * kScale, b2_linearSlop), std::max(size.y * 0.5f * kScale, b2_linearSlop));
  b2Transform xf(toB2(centre), b2Rot(deg2rad(angleDeg)));
  return overlapShape(&s, &xf, mask, hitTriggers);
}

std::vector<Collider*> PhysicsWorld::overlapPoint(const Vec2& point, LayerMask mask, bool hitTriggers) {
  if (!phys::finite(point)) {
    log::error("physics: overlapPoint refused: point (", point.x, ", ", point.y, ")");
    return {};
  }
  if (observers_ == 0) sync(true);
  std::vector<Collider*> out;
  const b2BroadPhase& bp = impl_->world.GetContactManager().m_broadPhase;
  const b2Vec2 p = toB2(point);
  ShapeQuery q;
  q.bp = &bp;
  q.visit = [&](b2Fixture* g, int32) {
    Collider* c = colliderOf(g);
    if (passes(c, mask, hitTriggers) && g->TestPoint(p)) out.push_back(c);
  };
  b2AABB box;
  box.lowerBound = p;
  box.upperBound = p;
  bp.Query(&q, box);
  sortUnique(out);
  return out;
}

namespace {
struct RayQuery {
  const b2BroadPhase* bp = nullptr;
  LayerMask mask;
  bool hitTriggers = true;
  float best = 2.0f;
  Collider* hit = nullptr;
  b2Vec2 normal{0.0f, 0.0f};
  float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
    auto* proxy = static_cast<b2FixtureProxy*>(bp->GetUserData(proxyId));
    Collider* c = colliderOf(proxy->fixture);
    if (!passes(c, mask, hitTriggers)) return input.maxFraction;
    b2RayCastOutput out;
    if (!proxy->fixture->RayCast(&out, input, proxy->childIndex)) return input.maxFraction;
    if (out.fraction < best || (out.fraction == best && hit && c->id() < hit->id())) {
      best = out.fraction;
      hit = c;
      normal = out.normal;
    }
    return out.fraction;
  }
};
}  // namespace

RaycastHit PhysicsWorld::raycast(const Vec2& origin, const Vec2& direction, float maxDistance, LayerMask mask,
                                 bool hitTriggers) {
  RaycastHit hit;
  const float len = glm::length(direction);
  if (!phys::finite(origin) || !phys::finite(direction) || std::isnan(maxDistance) || !(len > 0.0f)) {
    log::error("physics: raycast refused: origin (", origin.x, ", ", origin.y, ") direction (", direction.x, ", ",
               direction.y, ")");
    return hit;
  }
  if (maxDistance <= 0.0f) return hit;
  if (observers_ == 0) sync(true);
  const float dist = std::min(maxDistance, kLongestRay);
  const Vec2 dir = direction / len;
  RayQuery q;
  q.bp = &impl_->world.GetContactManager().m_broadPhase;
  q.mask = LayerMask{mask.bits & ~(1u << kIgnoreRaycastLayer)};
  q.hitTriggers = hitTriggers;
  b2RayCastInput in;
  in.p1 = toB2(origin);
  in.p2 = toB2(origin + dir * dist);
  in.maxFraction = 1.0f;
  q.bp->RayCast(&q, in);
  if (!q.hit) return hit;
  hit.collider = q.hit;
  hit.distance = q.best * dist;
  hit.point = origin + dir * hit.distance;
  hit.normal = Vec2(q.normal.x, q.normal.y);
  return hit;
}

}  // namespace qb
