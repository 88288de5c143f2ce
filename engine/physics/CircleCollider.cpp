#include "engine/physics/CircleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace qb {

std::string CircleCollider::buildPieces(const Vec2& scale, std::vector<ColliderPiece>& out) const {
  if (!(radius > 0.0f) || !std::isfinite(radius)) return log::cat("radius ", radius, " is not positive");
  out.push_back({ColliderPiece::Kind::Circle, {offset * scale}, radius * std::max(scale.x, scale.y)});
  return "";
}

void CircleCollider::shapeFields(std::vector<float>& out) const { out.push_back(radius); }

}  // namespace qb
