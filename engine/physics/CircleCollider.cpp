/*
 * Yields a single circle piece, or a reason when the radius is unusable.
 */
#include "engine/physics/CircleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace qb {

std::string CircleCollider::buildPieces(const Vec2& scale, std::vector<ColliderPiece>& out) const {
  if (!(radius_ > 0.0f) || !std::isfinite(radius_)) return log::cat("radius ", radius_, " is not positive");
  // Radius 0.5 under scale (2, 3) becomes 1.5, while the offset scales per axis.
  out.push_back({ColliderPiece::Kind::Circle, {offset() * scale}, radius_ * std::max(scale.x, scale.y)});
  return "";
}

}  // namespace qb
