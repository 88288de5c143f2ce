#pragma once
// A rectangle collider, centred on the offset in its object's own frame.
#include "engine/physics/Collider.h"

namespace qb {

class BoxCollider : public Collider {
 public:
  /// Full width and height, world units (before the object's scale); both must be positive.
  Vec2 size{1.0f, 1.0f};

 protected:
  std::string buildPieces(const Vec2& scale, std::vector<ColliderPiece>& out) const override;
  void shapeFields(std::vector<float>& out) const override;
};

}  // namespace qb
