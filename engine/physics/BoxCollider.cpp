/*
 * Turns a box's size and offset into one convex polygon piece, or returns the reason when the size
 * cannot be used.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/core/Log.h"

namespace qb {

std::string BoxCollider::buildPieces(const Vec2& scale, std::vector<ColliderPiece>& out) const {
  const Vec2 size = size_;
  // The negated comparison also catches NaN, which compares false with everything.
  if (!(size.x > 0.0f && size.y > 0.0f) || !std::isfinite(size.x) || !std::isfinite(size.y))
    return log::cat("size (", size.x, ", ", size.y, ") is not positive");
  const Vec2 h = size * 0.5f * scale;
  const Vec2 c = offset() * scale;
  out.push_back({ColliderPiece::Kind::Polygon,
                 {c + Vec2(-h.x, -h.y), c + Vec2(h.x, -h.y), c + Vec2(h.x, h.y), c + Vec2(-h.x, h.y)},
                 0.0f});
  return "";
}

}  // namespace qb
