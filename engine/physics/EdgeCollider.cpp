#include "engine/physics/EdgeCollider.h"

#include <cmath>

namespace qb {

std::string EdgeCollider::buildPieces(const Vec2& scale, std::vector<ColliderPiece>& out) const {
  if (points.size() < (loop ? 3u : 2u)) return loop ? "a loop needs at least 3 points" : "an edge needs at least 2 points";
  ColliderPiece piece;
  piece.kind = loop ? ColliderPiece::Kind::Loop : ColliderPiece::Kind::Chain;
  piece.points.reserve(points.size());
  for (const Vec2& q : points) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return "its points are not finite";
    piece.points.push_back((q + offset) * scale);
  }
  out.push_back(std::move(piece));
  return "";
}

void EdgeCollider::shapeFields(std::vector<float>& out) const {
  out.push_back(loop ? 1.0f : 0.0f);
  for (const Vec2& q : points) {
    out.push_back(q.x);
    out.push_back(q.y);
  }
}

}  // namespace qb
