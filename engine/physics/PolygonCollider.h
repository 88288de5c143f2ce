#pragma once
// A polygon collider: one outline (either winding, convex or not, not crossing itself) in its
// object's own frame, shifted by the offset. Outlines that are not convex or have more than 8
// corners are cut into triangles.
#include "engine/physics/Collider.h"

namespace qb {

class PolygonCollider : public Collider {
 public:
  /// Corners, world units (before the object's scale); at least 3.
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(const std::vector<Vec2>& p) { changeShape(points_, p); }

 protected:
  std::string buildPieces(const Vec2& scale, std::vector<ColliderPiece>& out) const override;

 private:
  friend void registerPhysicsComponents(ComponentRegistry&);
  std::vector<Vec2> points_;
};

}  // namespace qb
