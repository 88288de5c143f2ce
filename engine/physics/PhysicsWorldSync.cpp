// The physics world's registration of bodies, colliders and effectors, and their Box2D copies kept in
// step with the scene.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace qb {

// ---- registration -----------------------------------------------------------------------------

void PhysicsWorld::addCollider(Collider& c) {
  // Adding twice is a no-op. slot_ must stay the collider's index in colliders_, because
  // removeCollider uses it to avoid a search.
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

// The flag mirrors membership of dirty_, so a collider is queued at most once however often it
// changes, and removal can skip the search when the flag is clear.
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
  // An unwatched transform ends the walk, so a component deeper down is reached only if the
  // transforms between carry the watch too.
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

// With report set, endPairsOf deals with the collider's pairs; otherwise they are erased right
// here. Either way this happens first, while the collider is still fully registered.
void PhysicsWorld::removeCollider(Collider& c, bool report) {
  if (c.physics_ != this) return;
  if (report) endPairsOf(c);
  else {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
      if (it->second.a == &c || it->second.b == &c) {
        // Each pair is counted on both of its colliders, so the surviving partner's count must
        // drop as well.
        it->second.a->pairCount_--;
        it->second.b->pairCount_--;
        it = pairs_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Fixtures go while body_ is still set, because destroyFixtures uses it to mark that body's mass
  // for recalculation.
  destroyFixtures(c);
  destroyOwnStatic(c);
  if (c.body_) {
    auto& v = c.body_->attached_;
    v.erase(std::remove(v.begin(), v.end(), &c), v.end());
  }
  c.body_ = nullptr;
  c.resolved_ = false;
  const size_t i = c.slot_;
  // Fills the gap with the last collider instead of shifting the rest: removing slot 1 of 5 moves
  // the one from slot 4 into slot 1. If c is itself the last, this assigns it to itself, which is
  // why its slot_ is reset only afterwards.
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

// This only invalidates the link; syncCollider looks the body up again later. Colliders under a
// nested Rigidbody are reset too, and simply find that nearer body once more.
void PhysicsWorld::reresolveBelow(Rigidbody& rb) {
  forEachColliderBelow(rb.gameObject(), [this](Collider& c) {
    if (c.physics_ != this) return;
    c.resolved_ = false;
    markDirty(c);
  });
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
  if (rb.physics_ != this) return;
  // Has to run while the body is still registered: it frees the Box2D objects and queues the
  // attached colliders. When those resolve again and still find this component, its physics_ no
  // longer matches and they wait without fixtures.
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
  // Covers colliders that already exist on the object; those built later pick the effector up in
  // buildFixtures.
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
    // All fixtures of a collider sit on one body, so the first is enough to reach it. The contact
    // list belongs to the whole body, so objects touching its other colliders wake as well.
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
    // The order of the components does not matter: a collider added before its body is reset by
    // addBody and resolved again.
    if (auto* rb = componentCast<Rigidbody>(comp); rb && !rb->physics_) addBody(*rb);
    else if (auto* c = componentCast<Collider>(comp); c && !c->physics_) addCollider(*c);
  }
}

// ---- bodies -----------------------------------------------------------------------------------

void PhysicsWorld::createBody(Rigidbody& rb) {
  const phys::Frame2D f = phys::frameOf(rb.transform());
  const std::uint64_t key = phys::chainKey(&rb.transform(), nullptr);
  if (!phys::inWorld(f.origin) || !std::isfinite(f.angle)) {
    // The key of the refused pose is remembered, so the error is logged once per pose, not at each
    // retry. body_ stays null, which makes syncBody try again.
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
  // The definition already carried the velocities, so nothing is left to push. The applied copies
  // below record what Box2D now has; syncBody compares against them to find later changes.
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
  // A new revision makes syncCollider rebuild the shapes of the colliders on this body.
  ++rb.frameRev_;
  rb.frozenAt_ = f.origin;
  const Vec3 p = rb.transform().position();
  // Previous and current pose start out equal, so no movement is seen between them.
  rb.prevPos_ = rb.curPos_ = Vec3(f.origin, p.z);
  rb.prevAngle_ = rb.curAngle_ = f.angle;
  rb.massDirty_ = true;
  rb.jointDirty_ = true;
  reresolveBelow(rb);  // colliders that waited for the body ride on it now
}

void PhysicsWorld::destroyBody(Rigidbody& rb) {
  // Destroying a b2Body also frees its fixtures and joints. Both are therefore released first, and
  // the pointers to them cleared, so that neither the colliders nor joint_ are left dangling.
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
  // Comes last, since it may replace the whole Box2D world and no pointer into the old one may
  // remain in use.
  renewIfEmpty();
}

void PhysicsWorld::renewIfEmpty() {
  // A Box2D world keeps traces of the bodies it had (its proxy ids are reused in the order they
  // were freed, and the order of new contacts follows them): an emptied world is replaced by a
  // fresh one, so a scene plays the same whatever was loaded before it (a replay starts there).
  if (impl_->world.GetBodyCount() != 1 || impl_->world.IsLocked()) return;
  // Gravity is read before the old world is destroyed by the assignment below. The single body
  // left at this point is the ground body used to anchor joints, and a locked world is in the
  // middle of a step and cannot be replaced.
  const b2Vec2 g = impl_->world.GetGravity();
  impl_ = std::make_unique<Impl>(*this, g);
}

void PhysicsWorld::syncBody(Rigidbody& rb) {
  // Bodies are created on their first sync. An invalid pose leaves body_ null, and the rest of the
  // sync is skipped.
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
      // A b2Body has no scale, so a change of scale or mirroring must reach the shapes instead:
      // the raised revision makes the attached colliders rebuild.
      if (std::abs(f.scale.x - rb.frameScale_.x) > 1e-6f || std::abs(f.scale.y - rb.frameScale_.y) > 1e-6f ||
          f.mirrored != rb.frameMirrored_) {
        rb.frameScale_ = f.scale;
        rb.frameMirrored_ = f.mirrored;
        ++rb.frameRev_;
        rb.massDirty_ = true;
      }
      const float z = t.position().z;
      // Setting both poses to the target makes the object jump there, with no path from the old
      // place.
      rb.prevPos_ = rb.curPos_ = Vec3(f.origin, z);
      rb.prevAngle_ = rb.curAngle_ = f.angle;
      rb.frozenAt_ = f.origin;
      // The joint is anchored at the old position and would pull the body back, so it must be made
      // anew.
      rb.jointDirty_ = true;
      for (Collider* c : rb.attached_) markMoved(*c);
    }
  }

  // Fields that game code or data may have changed.
  auto checkNumber = [&](float& field, float& applied, const char* what, bool nonNegative) {
    // NaN differs from everything, so it gets past this test and is refused by the next one. True
    // is returned only for a new, valid value that Box2D still has to receive. For example, drag
    // -1 with 0.5 applied is logged, set back to 0.5, and returns false.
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
    // Zero is refused too, unlike for drag. A valid mass is not set here; massDirty_ leaves it to
    // applyMass, which combines it with the shapes.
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
    // Box2D stops a body that becomes static, so the component's own velocities are cleared to
    // agree.
    if (rb.type_ == BodyType::Static) {
      rb.velocity_ = Vec2(0.0f);
      rb.angularVelocity_ = 0.0f;
    }
    // SetType makes Box2D recompute the mass from the fixtures, overwriting ours. The joint
    // depends on the type as well, since only dynamic bodies get one.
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
      // SetFixedRotation also resets the mass data, so our mass has to be applied again.
      rb.massDirty_ = true;
    }
    // The frozen position is wherever the body stands when the constraints change.
    rb.frozenAt_ = fromB2(b->GetPosition());
    rb.jointDirty_ = true;
    b->SetAwake(true);
  }
  if (rb.com_.custom != rb.appliedCom_.custom || rb.com_.point != rb.appliedCom_.point) {
    rb.appliedCom_ = rb.com_;
    rb.massDirty_ = true;
  }
  // Velocity writes to a static body are dropped, so they do not take effect later if it becomes
  // dynamic.
  if (rb.type_ == BodyType::Static) {
    rb.velocityDirty_ = rb.angularDirty_ = false;
    return;
  }
  // Runs after the constraints were updated, so a freeze set in the same sync already counts: (3,
  // 4) with X frozen becomes (0, 4), in the component as well as in Box2D.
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
  // Other body types have no mass to set. The flag may be cleared regardless, because syncBody
  // raises it again when the type changes.
  if (!b || b->GetType() != b2_dynamicBody) return;
  // Shapes give the centroid and the spread of the mass; the mass itself is ours.
  b->ResetMassData();
  b2MassData md;
  b->GetMassData(&md);
  const float m = rb.mass_;
  const b2Vec2 c0 = md.center;
  // Box2D reports inertia about the body's origin; subtracting mass times squared distance moves
  // it to the centroid. It is then scaled to our mass: shapes weighing 4 on a body of mass 2 keep
  // half of it. Without shape mass it is zero.
  float ic = md.I - md.mass * b2Dot(c0, c0);
  ic = (md.mass > 0.0f && ic > 0.0f) ? ic * (m / md.mass) : 0.0f;
  b2Vec2 c = c0;
  if (rb.com_.custom) {
    // The custom centre is given in the object's unscaled space. With scale (3, 1) and mirroring,
    // the point (2, 1) becomes (-6, 1) before conversion to Box2D units.
    const Vec2 p = rb.com_.point * rb.frameScale_;
    c = toB2(Vec2(rb.frameMirrored_ ? -p.x : p.x, p.y));
  }
  // Moving the centre away from the centroid adds mass times squared distance: mass 2 moved by 0.5
  // gains 0.5.
  float iAtCentre = ic + m * b2DistanceSquared(c, c0);
  if (!(iAtCentre > 1e-9f)) iAtCentre = 0.0f;  // no shape to turn: the body keeps its angle
  b2MassData out;
  out.mass = m;
  out.center = c;
  // SetMassData expects the inertia about the origin again and subtracts this same term itself.
  out.I = iAtCentre > 0.0f ? iAtCentre + m * b2Dot(c, c) : 0.0f;
  b->SetMassData(&out);
}

void PhysicsWorld::applyConstraints(Rigidbody& rb) {
  rb.jointDirty_ = false;
  // The joint is never adjusted, only dropped and rebuilt, so this also serves when the
  // constraints were lifted or the body is no longer dynamic.
  if (rb.joint_) impl_->world.DestroyJoint(rb.joint_);
  rb.joint_ = nullptr;
  b2Body* b = rb.body_;
  if (!b || rb.type_ != BodyType::Dynamic) return;
  const bool fx = hasAll(rb.constraints_, RigidbodyConstraints::FreezePositionX);
  const bool fy = hasAll(rb.constraints_, RigidbodyConstraints::FreezePositionY);
  if (!fx && !fy) return;
  rb.frozenAt_ = fromB2(b->GetPosition());
  // A revolute joint pins the position but leaves the body free to turn; freezing the rotation is
  // done separately through the fixed-rotation flag.
  if (fx && fy) {
    b2RevoluteJointDef jd;
    jd.Initialize(impl_->ground, b, b->GetPosition());
    rb.joint_ = impl_->world.CreateJoint(&jd);
  } else {
    // A wheel joint without a spring: free along one axis, free to turn.
    b2WheelJointDef jd;
    // The axis is the direction that stays free, so freezing X passes the Y axis.
    jd.Initialize(impl_->ground, b, b->GetPosition(), fx ? b2Vec2(0.0f, 1.0f) : b2Vec2(1.0f, 0.0f));
    jd.stiffness = 0.0f;
    jd.damping = 0.0f;
    rb.joint_ = impl_->world.CreateJoint(&jd);
  }
}

// ---- colliders --------------------------------------------------------------------------------

void PhysicsWorld::destroyFixtures(Collider& c) {
  if (!c.fixtures_.empty()) {
    // The body is taken from a fixture rather than from c.body_, so this works for a Rigidbody's
    // body and for the collider's own static one. It must run before the owning body is destroyed.
    b2Body* b = c.fixtures_.front()->GetBody();
    for (b2Fixture* f : c.fixtures_) b->DestroyFixture(f);
    if (c.body_) c.body_->massDirty_ = true;
  }
  c.fixtures_.clear();
  c.built_.clear();
}

void PhysicsWorld::destroyOwnStatic(Collider& c) {
  if (c.ownStatic_) {
    // The fixtures must go before the body that holds them, or fixtures_ would point to freed
    // memory.
    destroyFixtures(c);
    impl_->world.DestroyBody(c.ownStatic_);
  }
  c.ownStatic_ = nullptr;
  renewIfEmpty();
}

void PhysicsWorld::resolveBody(Collider& c) {
  c.resolved_ = true;
  Rigidbody* found = nullptr;
  // Climbs from the collider's own object towards the root and stops at the nearest Rigidbody. If
  // that one is unusable the collider waits; it does not fall through to a body further up.
  for (GameObject* g = &c.gameObject(); g && !found;) {
    found = g->getComponent<Rigidbody>();
    Transform* p = g->transform().parent();
    g = p ? &p->gameObject() : nullptr;
  }
  Rigidbody* live = (found && found->physics_ == this && found->body_) ? found : nullptr;
  c.waiting_ = found && !live;  // its body is disabled or not yet valid: the collider waits
  if (live != c.body_) {
    // The fixtures belong to the old body, so they are destroyed before body_ is switched, and the
    // old body is the one whose mass is marked for recalculation.
    destroyFixtures(c);
    if (c.body_) {
      auto& v = c.body_->attached_;
      v.erase(std::remove(v.begin(), v.end(), &c), v.end());
    }
    c.body_ = live;
    if (live) live->attached_.push_back(&c);
    c.needsBuild_ = true;
  }
  // A collider keeps a static body of its own only when no Rigidbody lies above it.
  if (live || c.waiting_) destroyOwnStatic(c);
}

namespace {
// Checks the pieces in Box2D units; returns why they cannot be simulated, or "".
std::string checkPieces(std::vector<ColliderPiece>& pieces) {
  // Works in place: the points are scaled to Box2D units, and polygons and outlines are replaced
  // by their cleaned versions. After a failure the list is only partly converted and must be
  // discarded, as syncCollider does.
  for (ColliderPiece& p : pieces) {
    for (Vec2& v : p.points) v *= kScale;
    p.radius *= kScale;
    for (const Vec2& v : p.points)
      if (!phys::inWorld(v * phys::kInvScale)) return "its shape is not finite or reaches outside the world";
    switch (p.kind) {
      case ColliderPiece::Kind::Circle:
        // Written as a negated comparison so that a NaN radius is refused too.
        if (!(p.radius >= b2_linearSlop)) return "its radius is too small to simulate";
        break;
      case ColliderPiece::Kind::Polygon: {
        // Box2D polygons must be convex and have between 3 and b2_maxPolygonVertices corners, so
        // the hull is checked, not the raw points.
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
        // Box2D does not accept chain vertices that nearly coincide. The count is checked after
        // merging them: a square with two corners welded still has 3 points and passes as a loop.
        p.points = phys::dropNearDuplicates(p.points, kWeld, loop);
        if (p.points.size() < (loop ? 3u : 2u)) return "its outline is too short to simulate";
        // Either winding is accepted, hence the absolute value.
        if (loop && std::abs(phys::signedArea2(p.points)) < 2.0f * b2_linearSlop * b2_linearSlop)
          return "its outline encloses no area";
        break;
      }
    }
  }
  return "";
}
}  // namespace

// Finds the body, then rebuilds the shapes if the pose, the body's frame or the collider itself
// changed, and finally refreshes the cheap properties. A waiting collider has no fixtures at all.
void PhysicsWorld::syncCollider(Collider& c) {
  const bool fresh = !c.resolved_;
  if (fresh) resolveBody(c);
  if (c.waiting_) {
    destroyFixtures(c);
    return;
  }
  Transform& t = c.transform();
  // The key is taken up to the body's transform, so a body that merely moves does not make its
  // colliders rebuild. Without a body the chain runs to the root.
  const Transform* stop = c.body_ ? &c.body_->transform() : nullptr;
  std::uint64_t key = phys::chainKey(&t, stop);
  if (key != c.poseKey_ && !fresh) {
    // The hierarchy may have changed: find the body again.
    resolveBody(c);
    if (c.waiting_) {
      destroyFixtures(c);
      return;
    }
    // The collider may have found another body, which changes where the chain ends, so the key is
    // computed again.
    stop = c.body_ ? &c.body_->transform() : nullptr;
    key = phys::chainKey(&t, stop);
  }
  // Catches a change of the body's scale or mirroring, and a body that was created anew.
  const bool frameChanged = c.body_ && c.bodyFrameRev_ != c.body_->frameRev_;
  const bool poseChanged = key != c.poseKey_;

  if (c.needsBuild_ || frameChanged || poseChanged) {
    // Stored before the shape is checked, so a refused shape is not rebuilt and tested at every
    // sync, only after something has changed.
    c.poseKey_ = key;
    c.needsBuild_ = false;
    if (c.body_) c.bodyFrameRev_ = c.body_->frameRev_;
    phys::Frame2D local;  // the collider's frame in its body's frame
    phys::Frame2D pose;   // the static body's pose (colliders without a Rigidbody)
    if (c.body_) {
      const phys::Frame2D bf = phys::frameOf(c.body_->transform());
      // The b2Body carries position and angle only. Leaving the scale out of bodyPose makes it end
      // up in the local frame, and so in the shape's points.
      phys::Frame2D bodyPose;
      bodyPose.origin = bf.origin;
      bodyPose.angle = bf.angle;
      local = phys::relativeFrame(bodyPose, t.worldMatrix());
    } else {
      const phys::Frame2D f = phys::frameOf(t);
      pose.origin = f.origin;
      pose.angle = f.angle;
      // Here the static body takes the position and angle, so only scale and mirroring are left
      // for the points.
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
      // Logged only when the reason differs from the last one, so a lasting problem does not flood
      // the log.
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
        // An existing static body is moved instead of being created again.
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
  // Outside the rebuild block, because layer, trigger, friction and bounciness can change while
  // the shape stays the same.
  if (!c.fixtures_.empty()) refreshFixtureProperties(c);
}

void PhysicsWorld::buildFixtures(Collider& c, std::vector<ColliderPiece>&& pieces) {
  b2Body* b = c.body_ ? c.body_->body_ : c.ownStatic_;
  // The values used here are recorded so that refreshFixtureProperties can tell what changed
  // since.
  c.builtLayer_ = c.gameObject().layer();
  c.builtTrigger_ = c.isTrigger_;
  // An invalid value is built as 0. It then differs from the recorded one, so the refresh that
  // follows in syncCollider logs it and writes the 0 back.
  c.builtFriction_ = std::isfinite(c.friction_) && c.friction_ >= 0.0f ? c.friction_ : 0.0f;
  c.builtBounciness_ = std::isfinite(c.bounciness_) && c.bounciness_ >= 0.0f ? c.bounciness_ : 0.0f;
  b2FixtureDef fd;
  fd.friction = c.builtFriction_;
  fd.restitution = c.builtBounciness_;
  // A density of 1 only spreads the mass by area; applyMass scales the total to the body's own
  // mass.
  fd.density = c.isTrigger_ ? 0.0f : 1.0f;  // trigger areas do not shift the centre of mass
  fd.isSensor = c.isTrigger_;
  fd.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
  // CreateFixture clones the shape, so the local shapes below may go out of scope after each call.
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
        // The loop becomes a single fixture with one child per edge, which is why queries carry a
        // child index.
        s.CreateLoop(v.data(), static_cast<int32>(v.size()));
        add(s);
        break;
      }
      case ColliderPiece::Kind::Chain:
        // An open outline of 4 points becomes 3 separate edge fixtures, each colliding on both
        // sides.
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
  // The counterpart of the loop in addEffector, for a collider built after the effector was added.
  c.effector_ = Handle<PlatformEffector>(c.gameObject().getComponent<PlatformEffector>());
  if (c.body_) c.body_->massDirty_ = true;
}

// Needs at least one fixture, since the body is taken from the first.
void PhysicsWorld::refreshFixtureProperties(Collider& c) {
  const int layer = c.gameObject().layer();
  b2Body* b = c.fixtures_.front()->GetBody();
  bool refilter = false;
  if (c.isTrigger_ != c.builtTrigger_) {
    c.builtTrigger_ = c.isTrigger_;
    for (b2Fixture* f : c.fixtures_) {
      f->SetSensor(c.isTrigger_);
      // SetDensity does not update the body's mass by itself, hence the massDirty_ mark below.
      f->SetDensity(c.isTrigger_ ? 0.0f : 1.0f);
    }
    if (c.body_) c.body_->massDirty_ = true;
    refilter = true;
  }
  if (layer != c.builtLayer_) {
    c.builtLayer_ = layer;
    refilter = true;
  }
  // Box2D keeps earlier filtering decisions for existing contacts until told otherwise.
  // matrixChanged_ forces the refilter even when this collider itself did not change.
  if (refilter || matrixChanged_) {
    markMoved(c);
    for (b2Fixture* f : c.fixtures_) f->Refilter();
    poke(b);
    b->SetAwake(true);
  }
  if (c.friction_ != c.builtFriction_ || c.bounciness_ != c.builtBounciness_) {
    auto valid = [&](float& v, float& built, const char* what) {
      // The comma expression stores the value and returns true. A refused value is replaced by the
      // last good one: friction -2 with 0.4 built is logged and becomes 0.4.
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
    // A contact stores its mixed friction and restitution when it is created, so contacts that
    // already exist must be told to mix them again.
    for (b2ContactEdge* ce = b->GetContactList(); ce; ce = ce->next) {
      const Collider* a = colliderOf(ce->contact->GetFixtureA());
      const Collider* o = colliderOf(ce->contact->GetFixtureB());
      // The list holds the contacts of the whole body, so those belonging to its other colliders
      // are passed over.
      if (a == &c || o == &c) {
        ce->contact->ResetFriction();
        ce->contact->ResetRestitution();
      }
    }
  }
}

}  // namespace qb
