/*
 * Decides which camera a world is seen through, moves it after its target and reports where the
 * view stands. Enabled cameras sit in a shared draw list from which main picks one. The step
 * method eases the object's own transform, keeping its velocity between frames, while shake and
 * framing offset are added only in viewPosition and viewRotation and so never feed back into the
 * follow.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/render/CameraShake.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Smoothing.h"

namespace qb {

Camera::Camera() {
  const RenderSettings& s = RenderSettings::get();
  viewHeight = s.cameraViewHeight;
  smoothTime = s.cameraSmoothTime;
}

// The list holds plain pointers, so the camera must leave it before its memory goes.
Camera::~Camera() { DrawList<Camera>::remove(this); }

Camera* Camera::main(const World& world) {
  Camera* best = nullptr;
  // The list spans worlds, so others are skipped. The lowest serial wins, whatever the order in
  // the list.
  for (Camera* c : DrawList<Camera>::items())
    if (&c->world() == &world && c->isActiveAndEnabled() && (!best || c->drawSlot_.serial < best->drawSlot_.serial))
      best = c;
  return best;
}

void Camera::awake() { snapped_ = false; }
void Camera::onEnable() { DrawList<Camera>::add(this); }
void Camera::onDisable() { DrawList<Camera>::remove(this); }
void Camera::onDestroy() { DrawList<Camera>::remove(this); }

void Camera::snapToTarget() {
  GameObject* t = target.get();
  if (!t) return;
  const Mat4 m = t->transform().renderMatrix();
  const Vec3 p = transform().position();
  // Speed gathered before the jump would otherwise carry the view past its new place.
  followVelocity_ = Vec2(0.0f);
  transform().setPosition(Vec3(m[3].x + followOffset.x, limitHeight(m[3].y + followOffset.y), p.z));
  snapped_ = true;
}

void Camera::step(float dt) {
  GameObject* t = target.get();
  if (!t) return;
  // The first step with a target jumps there instead of gliding in. It comes before the dt test,
  // so the view is placed even when no time passes.
  if (!snapped_) {
    snapToTarget();
    return;
  }
  if (dt <= 0.0f) return;
  const Mat4 m = t->transform().renderMatrix();
  const Vec3 p = transform().position();
  const float x = smoothDamp(p.x, m[3].x + followOffset.x, followVelocity_.x, smoothTime, dt);
  const float y = smoothDamp(p.y, m[3].y + followOffset.y, followVelocity_.y, smoothTime, dt);
  transform().setPosition(Vec3(x, limitHeight(y), p.z));
}

float Camera::limitHeight(float y) {
  // This test must come first, since std::clamp is undefined when its lower bound exceeds the
  // upper. With limits 1 and 3, a height of 3.4 becomes 3 and the vertical speed 0.
  if (heightLimits.x > heightLimits.y) return y;
  const float held = std::clamp(y, heightLimits.x, heightLimits.y);
  if (held != y) followVelocity_.y = 0.0f;  // no catching up stored against the limit
  return held;
}

Vec3 Camera::viewPosition() const {
  // Turning the offset with the camera keeps the shift along the screen's axes when the view is
  // tilted.
  Vec3 p = transform().position() + transform().rotation() * Vec3(framingOffset.x, framingOffset.y, 0.0f);
  if (auto* s = gameObject().getComponent<CameraShake>(); s && s->isActiveAndEnabled()) {
    const Vec2 o = s->positionOffset();
    p += transform().rotation() * Vec3(o.x, o.y, 0.0f);
  }
  return p;
}

Quat Camera::viewRotation() const {
  Quat q = transform().rotation();
  if (auto* s = gameObject().getComponent<CameraShake>(); s && s->isActiveAndEnabled())
    q = q * glm::angleAxis(deg2rad(s->rotationOffset()), Vec3(0.0f, 0.0f, 1.0f));
  return q;
}

void Camera::registerClass(ComponentRegistry& r) {
  r.add<Camera>("Camera")
      .field("viewHeight", &Camera::viewHeight)
      .field("heightLimits", &Camera::heightLimits)
      .field("background", &Camera::background)
      .field("target", &Camera::target)
      .field("followOffset", &Camera::followOffset)
      .field("smoothTime", &Camera::smoothTime)
      .op("snapToTarget", &Camera::snapToTarget);
}

}  // namespace qb
