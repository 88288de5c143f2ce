#pragma once
// What the physics world's source files share (PhysicsWorld.cpp, PhysicsWorldSync.cpp,
// PhysicsWorldTriggers.cpp, PhysicsWorldQueries.cpp): the Box2D world behind it, its callbacks
// and small helpers. Private to the physics module.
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

namespace phys::world {
enum Report { kEnter = 0, kStay = 1, kExit = 2 };
inline constexpr int kVelocityIterations = 8;
inline constexpr int kPositionIterations = 3;
// Longest ray we trace, world units (a ray "without end" stops here).
inline constexpr float kLongestRay = 10000.0f;
inline constexpr float kWeld = b2_linearSlop * 1.01f;  // Box2D units

inline b2BodyType toB2(BodyType t) {
  switch (t) {
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

inline bool touching(b2Body* b) {
  for (b2ContactEdge* ce = b->GetContactList(); ce; ce = ce->next) {
    const b2Contact* c = ce->contact;
    if (c->IsTouching() && c->IsEnabled() && !c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor())
      return true;
  }
  return false;
}

inline bool isDynamic(const b2Fixture* f) { return f->GetBody()->GetType() == b2_dynamicBody; }

// Two shapes whose boxes lie apart by more than this (Box2D units) cannot overlap: the exact
// test counts shapes within 10 float epsilons as touching, and this leaves room for rounding.
inline constexpr float kApart = 1e-3f;

// Whether the boxes are apart; a shape's box (Box2D keeps it with the fixture, taken around its
// pose after the step) holds the whole shape, its rounding radius included, so the exact overlap
// test of two shapes whose boxes are apart can only say no.
inline bool apart(const b2AABB& a, const b2AABB& b) {
  return b.lowerBound.x - a.upperBound.x > kApart || a.lowerBound.x - b.upperBound.x > kApart ||
         b.lowerBound.y - a.upperBound.y > kApart || a.lowerBound.y - b.upperBound.y > kApart;
}

// Marks the body so Box2D looks for new contacts at the start of the next step (a layer or
// trigger change then shows at once rather than one step later).
inline void poke(b2Body* b) { b->SetTransform(b->GetPosition(), b->GetAngle()); }

// Visits the fixtures whose boxes a broad-phase query meets (the trigger pass and the overlap
// queries).
struct ProxyQuery {
  const b2BroadPhase* bp = nullptr;
  std::function<void(b2Fixture*, int32)> visit;
  bool QueryCallback(int32 proxyId) {
    auto* proxy = static_cast<b2FixtureProxy*>(bp->GetUserData(proxyId));
    visit(proxy->fixture, proxy->childIndex);
    return true;
  }
};
}  // namespace phys::world

using namespace phys::world;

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

}  // namespace qb
