#pragma once
// One-way platform: the solid colliders on the same object stop bodies only on one side. With a
// rotational offset of 0, bodies pass up through the platform from below and stand on its top;
// with 180 the top lets them fall through (and the underside holds). The offset may change at
// any time. A body that started passing through keeps passing until it is clear of the platform,
// so it never pops out on the wrong side.
#include "engine/core/Component.h"

namespace qb {

class PhysicsWorld;

class PlatformEffector : public Component {
 public:
  /// Turns the solid side away from the platform's own up direction, degrees.
  float rotationalOffset = 0.0f;
  /// Width of the solid side, degrees, centred on the (turned) up direction; 180 is a half plane.
  float surfaceArc = 180.0f;

  ~PlatformEffector() override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
  float appliedOffset_ = 0.0f, appliedArc_ = 180.0f;
};

}  // namespace qb
