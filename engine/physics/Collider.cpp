/*
 * Ties a collider's life to the physics world: enabling registers it, disabling or destroying
 * removes it, and field changes only mark it for later work. The geometry queries read the
 * fixtures already built, so a value just set does not show in them yet.
 */
#include "engine/physics/Collider.h"

#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/Units.h"

namespace qb {

namespace {
std::uint64_t g_nextColliderId = 1;
}

Collider::Collider() : id_(g_nextColliderId++) {}

Collider::~Collider() {
  // Normally the collider left the world when it was disabled; this covers a component freed
  // without that call, and sends no reports from a half-destroyed object.
  if (physics_) physics_->removeCollider(*this, false);
}

void Collider::fieldsChanged(bool shape) {
  // Recorded even while unregistered, so a shape changed on a disabled collider is not forgotten.
  if (shape) needsBuild_ = true;
  if (physics_) physics_->markDirty(*this);
}

void Collider::onEnable() {
  if (auto* pw = world().subsystem<PhysicsWorld>()) pw->addCollider(*this);
}

void Collider::onDisable() {
  if (physics_) physics_->removeCollider(*this, true);
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject().getComponentInParent<Rigidbody>(); }

bool Collider::overlapPoint(const Vec2& p) const {
  if (!phys::finite(p)) return false;
  const b2Vec2 q = phys::toB2(p);
  for (const b2Fixture* f : fixtures_)
    if (f->TestPoint(q)) return true;
  return false;
}

std::pair<Vec2, Vec2> Collider::bounds() const {
  if (fixtures_.empty()) return {Vec2(0.0f), Vec2(0.0f)};
  b2AABB all;
  all.lowerBound.Set(0.0f, 0.0f);
  all.upperBound.Set(0.0f, 0.0f);
  // The first box replaces the zero box; combining with it would stretch the bounds to the world
  // origin.
  bool first = true;
  for (const b2Fixture* f : fixtures_) {
    const b2Shape* s = f->GetShape();
    // A chain shape has one child per edge, so every child must be included.
    for (int32 i = 0; i < s->GetChildCount(); ++i) {
      b2AABB box;
      s->ComputeAABB(&box, f->GetBody()->GetTransform(), i);
      if (first) all = box;
      else all.Combine(box);
      first = false;
    }
  }
  return {phys::fromB2(all.lowerBound), phys::fromB2(all.upperBound)};
}

}  // namespace qb
