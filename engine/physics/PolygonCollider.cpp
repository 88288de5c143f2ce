/*
 * Turns the outline into convex pieces, or returns the reason it cannot.
 */
#include "engine/physics/PolygonCollider.h"

#include <cmath>

#include "engine/physics/detail/Geometry2D.h"

namespace qb {

std::string PolygonCollider::buildPieces(const Vec2& scale, std::vector<ColliderPiece>& out) const {
  if (points_.size() < 3) return "a polygon needs at least 3 points";
  std::vector<Vec2> p;
  p.reserve(points_.size());
  for (const Vec2& q : points_) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return "its points are not finite";
    // The offset is scaled too: point x 1, offset 1 and scale 2 give 4, not 3.
    p.push_back((q + offset()) * scale);
  }
  if (std::abs(phys::signedArea2(p)) <= 0.0f) return "the polygon has no area";
  // Box2D polygons are convex with at most 8 corners by default, so a convex outline of 9 is
  // triangulated too.
  if (p.size() <= 8 && phys::isConvex(p)) {
    out.push_back({ColliderPiece::Kind::Polygon, std::move(p), 0.0f});
    return "";
  }
  auto tris = phys::triangulate(p);
  if (tris.empty()) return "the polygon's outline crosses itself";
  for (auto& t : tris) out.push_back({ColliderPiece::Kind::Polygon, std::move(t), 0.0f});
  return "";
}

}  // namespace qb
