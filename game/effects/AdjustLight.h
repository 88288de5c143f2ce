#pragma once
// A light that starts bright and dims steadily for the life of its object (a spark, a burst's
// afterglow). It stops at darkness: a light below 0 would cut a black hole into the light map.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {
class ComponentRegistry;
class Light2D;
}  // namespace qb

namespace game {

class AdjustLight : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Intensity at the first frame.
  static constexpr float kStart = 2.0f;
  /// Extra intensity lost every frame, on top of the frame's duration in seconds.
  static constexpr float kPerFrame = 0.002f;

  /// The light to dim (scene data; empty uses the object's own light).
  qb::Handle<qb::Light2D> myLight;

  void start() override;
  void update() override;
};

}  // namespace game
