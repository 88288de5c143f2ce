#pragma once
// A circle collider around the offset in its object's own frame. Under an uneven scale the
// larger of the two scale factors sizes it.
#include "engine/physics/Collider.h"

namespace qb {

class CircleCollider : public Collider {
 public:
  /// Radius, world units (before the object's scale); must be positive.
  float radius() const { return radius_; }
  void setRadius(float r) { changeShape(radius_, r); }

 protected:
  std::string buildPieces(const Vec2& scale, std::vector<ColliderPiece>& out) const override;

 private:
  friend void registerPhysicsComponents(ComponentRegistry&);
  float radius_ = 0.5f;
};

}  // namespace qb
