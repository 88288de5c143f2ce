/*
 * Holds the script-facing side of a body: setters check a value, store it in the component and
 * mark the body through changed(), and PhysicsWorld looks at marked bodies at the next step. The
 * Box2D body may not exist yet, so methods that read it have an answer for a null body_. The
 * FieldTraits readers at the end turn JSON into the enum and centre of mass settings, and throw
 * FieldError on a value they don't know.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/Units.h"

namespace qb {

// physics_ is null while no physics world holds this body, and then there is nothing to remove.
Rigidbody::~Rigidbody() {
  if (physics_) physics_->removeBody(*this);
}

void Rigidbody::onEnable() {
  // A world without a physics subsystem is allowed; the component then stays unattached.
  if (auto* pw = world().subsystem<PhysicsWorld>()) pw->addBody(*this);
}

void Rigidbody::onDisable() {
  if (physics_) physics_->removeBody(*this);
}

void Rigidbody::changed() {
  if (physics_) physics_->markDirty(*this);
}

bool Rigidbody::setMass(float kg) {
  if (!(std::isfinite(kg) && kg > 0.0f)) {
    log::error("physics: ", phys::describe(*this), ": mass ", kg, " refused (must be a finite positive number of kg)");
    return false;
  }
  change(mass_, kg);
  return true;
}

bool Rigidbody::setVelocity(const Vec2& v) {
  if (!phys::finite(v)) {
    log::error("physics: ", phys::describe(*this), ": velocity (", v.x, ", ", v.y, ") refused: not finite");
    return false;
  }
  // A static body accepts the call but stores nothing, so velocity() does not change.
  if (type_ == BodyType::Static) return true;
  Vec2 w = v;
  // Frozen axes are zeroed before storing: with FreezePositionX, (5, 2) is kept as (0, 2).
  if (hasAll(constraints_, RigidbodyConstraints::FreezePositionX)) w.x = 0.0f;
  if (hasAll(constraints_, RigidbodyConstraints::FreezePositionY)) w.y = 0.0f;
  // Warns once per component. The stored velocity is not cut here.
  if (!speedWarned_ && glm::length(w) > PhysicsWorld::maxSpeed()) {
    speedWarned_ = true;
    log::warn("physics: ", phys::describe(*this), ": speed ", glm::length(w), " is above the most a body can move (",
              PhysicsWorld::maxSpeed(), " units/s); it will be held to that");
  }
  velocity_ = w;
  // Set even when the value equals the stored one, unlike change(), which skips equal values.
  velocityDirty_ = true;
  changed();
  return true;
}

bool Rigidbody::setAngularVelocity(float degPerSecond) {
  if (!std::isfinite(degPerSecond)) {
    log::error("physics: ", phys::describe(*this), ": angular velocity ", degPerSecond, " refused: not finite");
    return false;
  }
  if (type_ == BodyType::Static) return true;
  angularVelocity_ = hasAll(constraints_, RigidbodyConstraints::FreezeRotation) ? 0.0f : degPerSecond;
  angularDirty_ = true;
  changed();
  return true;
}

bool Rigidbody::addForce(const Vec2& f) {
  if (!phys::finite(f)) {
    log::error("physics: ", phys::describe(*this), ": force (", f.x, ", ", f.y, ") refused: not finite");
    return false;
  }
  // Forces add up until the step: (1, 0) and then (2, 0) give (3, 0). Unlike the setters, this
  // does not mark the body dirty.
  force_ += f;
  return true;
}

Vec2 Rigidbody::centreOfMass() const {
  if (com_.custom) return com_.point;
  if (!body_) return Vec2(0.0f);
  // Back from the body's frame (mirror and scale baked in) to the object's own frame.
  Vec2 c = phys::fromB2(body_->GetLocalCenter());
  // The mirror is undone first, then the scale: x = -3 in a mirrored frame of scale 2 becomes 3,
  // then 1.5. An axis with zero scale gives 0 instead of dividing by zero.
  if (frameMirrored_) c.x = -c.x;
  return Vec2(frameScale_.x != 0.0f ? c.x / frameScale_.x : 0.0f, frameScale_.y != 0.0f ? c.y / frameScale_.y : 0.0f);
}

bool Rigidbody::setCentreOfMass(const Vec2& local) {
  if (!phys::finite(local)) {
    log::error("physics: ", phys::describe(*this), ": centre of mass (", local.x, ", ", local.y,
               ") refused: not finite");
    return false;
  }
  // Written directly rather than through change(), so the body is marked even if the point is the
  // same.
  com_.custom = true;
  com_.point = local;
  changed();
  return true;
}

Vec2 Rigidbody::worldCentreOfMass() const {
  if (body_) return phys::fromB2(body_->GetWorldCenter());
  // Before the body exists the shapes' centre is unknown, so the object's origin stands in unless
  // a point was set.
  const Vec3 p = transform().transformPoint(Vec3(com_.custom ? com_.point : Vec2(0.0f), 0.0f));
  return Vec2(p);
}

bool Rigidbody::isSleeping() const { return body_ && !body_->IsAwake(); }

void Rigidbody::wakeUp() {
  if (body_) body_->SetAwake(true);
}

// ---- data --------------------------------------------------------------------------------------

namespace {
std::string lower(std::string s) {
  // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
  // for non-ASCII bytes.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

// Case does not matter, so "Static" and "static" are the same. A string that matches nothing falls
// through to the same error as a non-string.
void FieldTraits<BodyType>::read(const nlohmann::json& j, BodyType& out, RefResolver&) {
  if (j.is_string()) {
    const std::string s = lower(j.get<std::string>());
    if (s == "dynamic") return void(out = BodyType::Dynamic);
    if (s == "kinematic") return void(out = BodyType::Kinematic);
    if (s == "static") return void(out = BodyType::Static);
  }
  throw FieldError("expected \"dynamic\", \"kinematic\" or \"static\", got " + jsonPreview(j));
}

void FieldTraits<RigidbodyConstraints>::read(const nlohmann::json& j, RigidbodyConstraints& out, RefResolver&) {
  // Adds the bits of one name to c and returns false for an unknown name. "none" adds nothing, so
  // it does not clear names listed before it.
  auto one = [](const std::string& name, RigidbodyConstraints& c) {
    const std::string s = lower(name);
    if (s == "none") return true;
    if (s == "x") c = c | RigidbodyConstraints::FreezePositionX;
    else if (s == "y") c = c | RigidbodyConstraints::FreezePositionY;
    else if (s == "position") c = c | RigidbodyConstraints::FreezePosition;
    else if (s == "rotation") c = c | RigidbodyConstraints::FreezeRotation;
    else if (s == "all") c = c | RigidbodyConstraints::FreezeAll;
    else return false;
    return true;
  };
  // Collected in a local, so a bad entry throws before out is touched. ["x", "y"] gives 1 | 2 = 3,
  // the same as "position"; an empty array gives None.
  RigidbodyConstraints c = RigidbodyConstraints::None;
  bool ok = true;
  if (j.is_string()) ok = one(j.get<std::string>(), c);
  else if (j.is_array())
    for (const auto& e : j) ok = ok && e.is_string() && one(e.get<std::string>(), c);
  else ok = false;
  if (!ok)
    throw FieldError("expected \"none\", \"all\" or an array of \"x\", \"y\", \"rotation\", got " + jsonPreview(j));
  out = c;
}

void FieldTraits<CentreOfMassSetting>::read(const nlohmann::json& j, CentreOfMassSetting& out, RefResolver& r) {
  if (j.is_null()) {
    out = CentreOfMassSetting{};
    return;
  }
  Vec2 p;
  // Read into a local first, so out keeps its old value if this throws.
  FieldTraits<Vec2>::read(j, p, r);
  out.custom = true;
  out.point = p;
}

}  // namespace qb
