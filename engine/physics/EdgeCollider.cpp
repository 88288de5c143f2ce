/*
 * Copies the points into one open chain or closed loop piece, or returns the reason when there are
 * too few or one is not finite.
 */
#include "engine/physics/EdgeCollider.h"

#include <cmath>

namespace qb {

std::string EdgeCollider::buildPieces(const Vec2& scale, std::vector<ColliderPiece>& out) const {
  if (points_.size() < (loop_ ? 3u : 2u))
    return loop_ ? "a loop needs at least 3 points" : "an edge needs at least 2 points";
  ColliderPiece piece;
  piece.kind = loop_ ? ColliderPiece::Kind::Loop : ColliderPiece::Kind::Chain;
  piece.points.reserve(points_.size());
  for (const Vec2& q : points_) {
    // Returning here leaves out untouched, as the piece is pushed after the loop.
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return "its points are not finite";
    piece.points.push_back((q + offset()) * scale);
  }
  out.push_back(std::move(piece));
  return "";
}

}  // namespace qb
