/*
 * Maps the target width to a view height and writes it into a camera, at once on start and eased
 * on each update. The speed kept between steps belongs to the easing, so a snap clears it.
 */
#include "engine/render/CameraFollowZoom.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Smoothing.h"

namespace qb {

CameraFollowZoom::CameraFollowZoom() {
  const RenderSettings& s = RenderSettings::get();
  closeWidth = s.zoomCloseWidth;
  wideWidth = s.zoomWideWidth;
  closeHeight = s.zoomCloseHeight;
  wideHeight = s.zoomWideHeight;
  smoothTime = s.zoomSmoothTime;
}

// With widths 4 and 200 and heights 3.2 and 5, a width of 102 is halfway and gives 4.1.
float CameraFollowZoom::goalHeight(float width) const {
  // std::clamp passes NaN through, and it would then stay in the camera's view height.
  if (std::isnan(width)) return closeHeight;
  // Equal widths would divide by zero, so the mapping becomes a switch at that width.
  if (wideWidth == closeWidth) return width > closeWidth ? wideHeight : closeHeight;
  const float t = std::clamp((width - closeWidth) / (wideWidth - closeWidth), 0.0f, 1.0f);
  return closeHeight + (wideHeight - closeHeight) * t;
}

void CameraFollowZoom::step(Camera& cam, float dt) {
  if (dt <= 0.0f) return;
  // Starts from the camera's present height, so a change made elsewhere is eased away, not
  // ignored.
  cam.viewHeight = smoothDamp(cam.viewHeight, goalHeight(targetWidth), velocity_, smoothTime, dt);
}

void CameraFollowZoom::snap(Camera& cam) {
  cam.viewHeight = goalHeight(targetWidth);
  velocity_ = 0.0f;
}

void CameraFollowZoom::start() {
  // A camera set in the field wins over the one on this object; with neither, nothing happens.
  if (Camera* cam = camera ? camera.get() : gameObject().getComponent<Camera>()) snap(*cam);
}

void CameraFollowZoom::update() {
  if (Camera* cam = camera ? camera.get() : gameObject().getComponent<Camera>()) step(*cam, world().time().deltaTime);
}

void CameraFollowZoom::registerClass(ComponentRegistry& r) {
  r.add<CameraFollowZoom>("CameraFollowZoom")
      .field("targetWidth", &CameraFollowZoom::targetWidth)
      .field("closeWidth", &CameraFollowZoom::closeWidth)
      .field("wideWidth", &CameraFollowZoom::wideWidth)
      .field("closeHeight", &CameraFollowZoom::closeHeight)
      .field("wideHeight", &CameraFollowZoom::wideHeight)
      .field("smoothTime", &CameraFollowZoom::smoothTime)
      .field("camera", &CameraFollowZoom::camera);
}

}  // namespace qb
