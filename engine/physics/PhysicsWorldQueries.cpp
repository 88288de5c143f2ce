// The physics world's queries: overlaps of shapes and points, and rays.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace qb {

// ---- queries -----------------------------------------------------------------------------------

namespace {
// Queries walk the same broad phase as the trigger bookkeeping.
using ShapeQuery = ProxyQuery;

// A null collider never passes, so callers may hand in whatever colliderOf returns.
bool passes(const Collider* c, LayerMask mask, bool hitTriggers) {
  return c && mask.contains(c->gameObject().layer()) && (hitTriggers || !c->isTrigger());
}

// One collider can own several fixtures and so be visited more than once. Sorting by id puts its
// copies side by side for unique, and makes the result independent of the broad phase's visiting
// order.
void sortUnique(std::vector<Collider*>& v) {
  std::sort(v.begin(), v.end(), [](const Collider* a, const Collider* b) { return a->id() < b->id(); });
  v.erase(std::unique(v.begin(), v.end()), v.end());
}
}  // namespace

// The pointers must refer to a b2Shape and a b2Transform, both already in Box2D units. Only child
// 0 of the shape is tested.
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
    // The broad phase compares bounding boxes only, so each candidate still needs the exact shape
    // test.
    if (b2TestOverlap(&shape, 0, g->GetShape(), child, xf, g->GetBody()->GetTransform())) out.push_back(c);
  };
  b2AABB box;
  shape.ComputeAABB(&box, xf, 0);
  bp.Query(&q, box);
  sortUnique(out);
  return out;
}

std::vector<Collider*> PhysicsWorld::overlapCircle(const Vec2& centre, float radius, LayerMask mask, bool hitTriggers) {
  // A radius of zero is accepted; negative, infinite and NaN values are logged and give an empty
  // result.
  if (!phys::finite(centre) || !std::isfinite(radius) || radius < 0.0f) {
    log::error("physics: overlapCircle refused: centre (", centre.x, ", ", centre.y, ") radius ", radius);
    return {};
  }
  if (observers_ == 0) sync(true);
  b2CircleShape s;
  s.m_p.SetZero();
  // The lower bound keeps a zero radius from producing a circle without extent.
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
  // SetAsBox takes half extents: a width of 2 becomes 1 * kScale. A side of zero is raised to
  // b2_linearSlop, because Box2D needs a polygon with area.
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
    // Box2D's edge and chain shapes contain no points, so colliders built from outlines are not
    // found here, whereas circles and polygons are.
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
// Finds the nearest accepted hit of one ray. Fractions run from 0 to 1 along the ray, so the
// starting best of 2 loses to the first real hit.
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
    // Returning the current maxFraction leaves the ray at its length, so a filtered collider does
    // not hide what lies behind it.
    if (!passes(c, mask, hitTriggers)) return input.maxFraction;
    b2RayCastOutput out;
    if (!proxy->fixture->RayCast(&out, input, proxy->childIndex)) return input.maxFraction;
    // On equal fractions the lower id wins, which keeps the answer independent of the order in
    // which the tree is walked.
    if (out.fraction < best || (out.fraction == best && hit && c->id() < hit->id())) {
      best = out.fraction;
      hit = c;
      normal = out.normal;
    }
    // Shortens the ray to this hit, so proxies farther away are skipped from here on.
    return out.fraction;
  }
};
}  // namespace

RaycastHit PhysicsWorld::raycast(const Vec2& origin, const Vec2& direction, float maxDistance, LayerMask mask,
                                 bool hitTriggers) {
  RaycastHit hit;
  const float len = glm::length(direction);
  // The negated comparison refuses a NaN length as well as zero. An infinite maxDistance is
  // allowed, since it is cut to kLongestRay below.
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
  // The ignore-raycast layer is removed even when the caller's mask includes it.
  q.mask = LayerMask{mask.bits & ~(1u << kIgnoreRaycastLayer)};
  q.hitTriggers = hitTriggers;
  b2RayCastInput in;
  in.p1 = toB2(origin);
  in.p2 = toB2(origin + dir * dist);
  in.maxFraction = 1.0f;
  q.bp->RayCast(&q, in);
  if (!q.hit) return hit;
  hit.collider = q.hit;
  // The fraction is relative to the clamped length: with dist 10 and a fraction of 0.25 the hit
  // lies 2.5 world units away.
  hit.distance = q.best * dist;
  hit.point = origin + dir * hit.distance;
  hit.normal = Vec2(q.normal.x, q.normal.y);
  return hit;
}

}  // namespace qb
