#pragma once
// The orthographic 2D camera. It shows `viewHeight` world units from top to bottom (the width
// follows the screen's shape: a wider screen sees more, never a stretched picture), looks from its
// object's position, turns with its object's rotation (so code can tilt it), follows an optional
// target with smoothing, and adds the shake of a CameraShake on the same object.
// The follow-zoom control (CameraFollowZoom) widens and narrows the framing.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/CameraFollowZoom.h"
#include "engine/render/DrawSlot.h"

namespace qb {

class ComponentRegistry;
class World;

class Camera : public Component {
 public:
  Camera();
  ~Camera() override;

  /// World units visible from the bottom to the top of the screen.
  float viewHeight = 5.0f;
  /// Colour behind everything (not lit).
  Color background{0.0f, 0.0f, 0.0f, 1.0f};
  /// Object to follow (empty: the camera stays where its transform puts it).
  Handle<GameObject> target;
  /// Offset from the target's position, world units.
  Vec2 followOffset{0.0f, 0.0f};
  /// Time to catch up with the target, seconds (0 follows exactly).
  float smoothTime = 0.12f;
  /// Lowest and highest height (x, then y) the following view's centre may take, world units;
  /// the first above the second (the default) sets no limit. Equal values hold the view at one
  /// height (a hall framed floor to ceiling) while it follows the target across.
  Vec2 heightLimits{1.0f, -1.0f};
  /// Shift of the picture only, world units: the view is drawn (and the screen mapped) from
  /// this much beside the camera's position, which itself stays where the follow puts it (a
  /// framing that keeps the character clear of the on-screen thumbs).
  Vec2 framingOffset{0.0f, 0.0f};

  /// The camera the renderer draws with: the first active and enabled camera of the world
  /// (in creation order), or nullptr.
  static Camera* main(const World& world);

  /// Moves to the target at once (after a teleport or a scene load).
  void snapToTarget();
  /// One follow step of `dt` seconds; the render system calls it before drawing each frame.
  void step(float dt);

  /// World position the view is centred on this frame, with shake, world units.
  Vec3 viewPosition() const;
  /// View rotation this frame, with shake.
  Quat viewRotation() const;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void registerClass(ComponentRegistry& r);

  DrawSlot drawSlot_;  // engine-internal

 private:
  /// A followed height within `heightLimits`.
  float limitHeight(float y);

  Vec2 followVelocity_{0.0f, 0.0f};
  bool snapped_ = false;
};

}  // namespace qb
