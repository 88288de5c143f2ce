#pragma once
// A circle collider around the offset in its object's own frame. Under an uneven scale the
// larger of the two scale factors sizes it.
#include "engine/physics/Collider.h"

namespace qb {

class CircleCollider : public Collider {
 public:
  /// Radius, world units (before the object's scale); must be positive.
  float radius = 0.5f;

 protected:
  std::string buildPieces(const Vec2& scale, std::vector<ColliderPiece>& out) const override;
  void shapeFields(std::vector<float>& out) const override;
};

}  // namespace qb
