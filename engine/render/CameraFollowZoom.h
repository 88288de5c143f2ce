#pragma once
// The camera follow-zoom control: the game sets only `targetWidth` (4 while the player is idle,
// 200 while there is input); it maps to a view height between a close and a wide framing,
// clamped at both ends, and the camera eases towards it.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {

class Camera;
class ComponentRegistry;

class CameraFollowZoom : public Component {
 public:
  CameraFollowZoom();

  /// Width of what should stay framed, world units (set by the game).
  float targetWidth = 4.0f;
  /// Target width that gets the close framing, and the one that gets the wide framing.
  float closeWidth = 4.0f;
  float wideWidth = 200.0f;
  /// View heights of the two framings, world units.
  float closeHeight = 3.2f;
  float wideHeight = 5.0f;
  /// Time to ease to a new framing, seconds (0 jumps).
  float smoothTime = 0.6f;
  /// Camera to drive (empty: the camera on this object).
  Handle<Camera> camera;

  /// View height for a target width: mapped linearly between the framings and clamped.
  float goalHeight(float width) const;
  /// Eases the camera's view height towards the goal by `dt` seconds.
  void step(Camera& cam, float dt);
  /// Puts the camera at the goal at once.
  void snap(Camera& cam);

  void start() override;
  void update() override;

  static void registerClass(ComponentRegistry& r);

 private:
  float velocity_ = 0.0f;
};

}  // namespace qb
