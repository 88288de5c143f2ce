#pragma once
// A scrolling background layer: moves along x at `speed` every frame and, once it reaches
// PontoDeDestino or passes it going left, jumps back to PontoOriginal.
#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
}  // namespace qb

namespace game {

class MoveBackground : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Scroll speed along x, world units per second (negative moves left).
  float speed = 0.0f;
  /// The x being computed this frame, world units.
  float x = 0.0f;
  /// The x at (or below) which the layer wraps, world units.
  float PontoDeDestino = 0.0f;
  /// The x it wraps back to, world units.
  float PontoOriginal = 0.0f;

  void update() override;
};

}  // namespace game
