/*
 * Keeps the Box2D world and the objects' transforms in agreement. Changes are gathered as marks,
 * and sync brings the marked bodies and colliders up to date before Box2D steps. afterStepBodies
 * then copies the motion back to the transforms and remembers the previous pose, from which render
 * blends a drawn pose without touching the real transform. A change to the layer matrix sets
 * matrixChanged_, which makes the next full sync look at every collider.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace qb {

namespace phys {
bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

std::string objectPath(const GameObject& g) {
  std::string p = g.name();
  // Walks up to the root, putting each parent's name in front, as in "Player/Pivot/Blade".
  for (const Transform* t = g.transform().parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
  return p;
}

std::string describe(const Component& c) { return c.className() + " on '" + objectPath(c.gameObject()) + "'"; }
}  // namespace phys

// ---- life ------------------------------------------------------------------------------------

float PhysicsWorld::maxSpeed(float step) { return b2_maxTranslation / kScale / step; }

// impl_ reads settings_ here, so settings_ must stay declared before it in the class.
PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), impl_(std::make_unique<Impl>(*this, toB2(settings_.gravity))) {}

// Components can outlive this world, so their pointers into it are cleared. Bodies and fixtures
// are not destroyed singly: they go with impl_, which is released after this destructor's body has
// run.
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
  // A NaN in gravity would spread into the velocity and position of each falling body.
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

// ---- the step ---------------------------------------------------------------------------------

// The marked bodies or colliders, unmarked, in the order of their list.
template <class T>
std::vector<T*> PhysicsWorld::takeMarked(std::vector<T*>& marked) {
  // The swap empties the list and the flags are cleared before any item is looked at, so a mark
  // made during that work is kept for the next look.
  std::vector<T*> out;
  out.swap(marked);
  std::sort(out.begin(), out.end(), [](const T* a, const T* b) { return a->slot_ < b->slot_; });
  for (T* x : out) x->dirty_ = false;
  return out;
}

void PhysicsWorld::sync(bool newOnly) {
  if (!adopted_) adoptExisting();
  // The short path handles what was registered since the last sync and leaves the marks and moved
  // transforms to the full one. The physics_ tests skip entries that no longer belong to this
  // world.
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
  // The full path goes by the marks and drops these lists unread, so a newly registered item has
  // to be marked as well to be built here.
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
  // A sleeping body is not simulated and would not react to the new arc or offset, so the bodies
  // touching the effector are woken.
  for (PlatformEffector* e : effectors_)
    if (e->rotationalOffset != e->appliedOffset_ || e->surfaceArc != e->appliedArc_) {
      e->appliedOffset_ = e->rotationalOffset;
      e->appliedArc_ = e->surfaceArc;
      wakeBodiesTouching(e->gameObject());
    }
  // Runs after both passes above, so a mass or joint flag raised during them is still dealt with
  // before the step.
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
    // A zero force is skipped because the true argument would wake a sleeping body for nothing.
    // The sum is then cleared for all bodies, so a force lasts one step.
    if (rb->body_ && rb->type_ == BodyType::Dynamic && (rb->force_.x != 0.0f || rb->force_.y != 0.0f))
      rb->body_->ApplyForceToCenter(toB2(rb->force_), true);
    rb->force_ = Vec2(0.0f);
  }
  impl_->world.Step(dt, kVelocityIterations, kPositionIterations);
  afterStepBodies();
}

void PhysicsWorld::afterStepBodies() {
  // Velocities are compared in Box2D units below, so the limit is scaled to match.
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
    // Done even when the body turns out not to have moved: previous and current pose then become
    // equal, which render takes as at rest.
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
      // Each axis is judged alone: a body sliding at (2, 0.0005) world units per second keeps its
      // 2 and gets a vertical speed of 0.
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
    // The transform is written only on a real change, and z is carried over because Box2D knows
    // just the plane.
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
    // Taken after the write-back, so that a different key in render means the transform was moved
    // since.
    rb->poseKey_ = phys::chainKey(&t, nullptr);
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
    // An alpha of 0 draws the previous pose and 1 the current one.
    const Vec3 pos = glm::mix(rb->prevPos_, rb->curPos_, alpha);
    // The transform already holds the newest rotation, so part of the turn is taken back: going
    // from 0 to 30 degrees at alpha 0.25, back is -22.5 degrees and 7.5 is drawn.
    const float back = (rb->prevAngle_ - rb->curAngle_) * (1.0f - alpha);
    const Quat rot = glm::angleAxis(back, Vec3(0.0f, 0.0f, 1.0f)) * t.rotation();
    t.setRenderOverride(pos, rot);
    rb->overridden_ = true;
  }
}

void PhysicsWorld::sceneUnloading() { unloading_ = true; }
void PhysicsWorld::sceneLoaded(int) { unloading_ = false; }

}  // namespace qb
