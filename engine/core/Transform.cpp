/*
 * Stores position, Euler angles and scale relative to a parent and works out world values by
 * walking up the parent chain; of the matrices, only the local one is cached. World setters
 * convert into the parent's space and end in the local setters, which call changed(). Watch bits
 * mark which channels follow a transform, and list() queues it on the world's list for each of
 * them.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace qb {

void Transform::setLocalPosition(const Vec3& p) {
  localPos_ = p;
  changed();
}
void Transform::setLocalEulerAngles(const Vec3& deg) {
  localEuler_ = deg;
  changed();
}
void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  changed();
}

// The climb stops at the first transform that has the bit, which relies on its ancestors having it
// as well. setParent upholds this by passing bits on to new parents.
void Transform::watch(int channel) {
  const auto bit = static_cast<std::uint8_t>(1u << channel);
  for (Transform* t = this; t && !(t->watch_ & bit); t = t->parent_) t->watch_ |= bit;
}

void Transform::list() {
  World& w = owner_.world();
  for (int k = 0; k < kWatchChannels; ++k) {
    const auto bit = static_cast<std::uint8_t>(1u << k);
    // The listed_ bit keeps a transform from being queued twice on one channel.
    if ((watch_ & bit) && !(listed_ & bit)) {
      listed_ |= bit;
      w.changed_[k].push_back(this);
    }
  }
}

// Scale applies first, then rotation, then translation. Whatever alters a local value must also
// clear localCached_, or the old matrix is returned.
Mat4 Transform::localMatrix() const {
  if (!localCached_) {
    Mat4 m = glm::translate(Mat4(1.0f), localPos_);
    m = m * glm::mat4_cast(localRotation());
    localCache_ = glm::scale(m, localScale_);
    localCached_ = true;
  }
  return localCache_;
}

Mat4 Transform::worldMatrix() const { return parent_ ? parent_->worldMatrix() * localMatrix() : localMatrix(); }

// An override is in world space, so the parents' matrices are skipped and only their scale counts.
// Children build on this matrix and so are drawn along with it, while position() and rotation()
// ignore it.
Mat4 Transform::renderMatrix() const {
  if (hasRenderOverride_) {
    Mat4 m = glm::translate(Mat4(1.0f), renderPos_) * glm::mat4_cast(renderRot_);
    return glm::scale(m, lossyScale());
  }
  return parent_ ? parent_->renderMatrix() * localMatrix() : localMatrix();
}

void Transform::setRenderOverride(const Vec3& worldPos, const Quat& worldRot) {
  hasRenderOverride_ = true;
  renderPos_ = worldPos;
  renderRot_ = worldRot;
}

Vec3 Transform::position() const {
  if (!parent_) return localPos_;
  return Vec3(parent_->worldMatrix() * glm::vec4(localPos_, 1.0f));
}

void Transform::setPosition(const Vec3& p) {
  if (!parent_) setLocalPosition(p);
  else setLocalPosition(Vec3(glm::inverse(parent_->worldMatrix()) * glm::vec4(p, 1.0f)));
}

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation() : localRotation(); }

// The rotation is stored as Euler angles, so -90 about z comes back as 270.
void Transform::setRotation(const Quat& q) {
  const Quat local = parent_ ? glm::inverse(parent_->rotation()) * q : q;
  setLocalEulerAngles(eulerFromQuat(local));
}

Vec3 Transform::eulerAngles() const { return eulerFromQuat(rotation()); }

void Transform::setEulerAngles(const Vec3& deg) {
  // A root keeps the angles exactly as given (a facing of (0, 180, tilt) reads back unchanged).
  if (!parent_) setLocalEulerAngles(deg);
  else setRotation(quatFromEuler(deg));
}

// Multiplies scales axis by axis, ignoring rotation between the levels: 2 above 3 gives 6.
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

Vec3 Transform::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Transform::up() const { return rotation() * Vec3(0, 1, 0); }

void Transform::translate(const Vec3& d, bool local) { setPosition(position() + (local ? rotation() * d : d)); }

// Multiplying on the right turns about the transform's own axes.
void Transform::rotate(const Vec3& eulerDeg) {
  setLocalEulerAngles(eulerFromQuat(localRotation() * quatFromEuler(eulerDeg)));
}

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(worldMatrix() * glm::vec4(p, 1.0f)); }
Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
  return Vec3(glm::inverse(worldMatrix()) * glm::vec4(p, 1.0f));
}

// World values are read before parent_ changes and restored after it, because both steps depend on
// the current parent. Without keepWorld the local values stay, so the object may move in the
// world.
void Transform::setParent(Transform* np, bool keepWorld) {
  if (np == parent_) return;
  for (Transform* t = np; t; t = t->parent_)
    if (t == this) return;  // would make a cycle
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = np;
  if (np) np->children_.push_back(this);
  // What follows this transform now also follows its new parents.
  for (Transform* t = np; t && (t->watch_ & watch_) != watch_; t = t->parent_) t->watch_ |= watch_;
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
    const Vec3 ps = np ? np->lossyScale() : Vec3(1.0f);
    // A world scale of 2 under a parent scale of 4 becomes 0.5; a zero parent scale keeps the
    // world value to avoid dividing by zero.
    setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z));
  }
  changed();
  owner_.refreshActive(np ? np->gameObject().activeInHierarchy() : true);
}

Transform* Transform::find(const std::string& path) const {
  if (path.empty() || path == ".") return const_cast<Transform*>(this);
  const auto slash = path.find('/');
  const std::string head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->gameObject().name() == head) {
      if (slash == std::string::npos) return c;
      // With two children named "Arm", "Arm/Hand" finds the hand even if only the second has one.
      if (Transform* r = c->find(path.substr(slash + 1))) return r;
    }
  }
  return nullptr;
}

}  // namespace qb
