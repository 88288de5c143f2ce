#pragma once
// Edges for terrain: a line through the points, solid from both sides, or (loop) a closed
// outline that is solid only from the side to the right of its direction, so run it with the
// solid ground on the left (counter-clockwise around a block, clockwise around a hole). Points
// are in the object's own frame, shifted by the offset; a mirrored object keeps the same sides.
#include "engine/physics/Collider.h"

namespace qb {

class EdgeCollider : public Collider {
 public:
  /// The line's points, world units (before the object's scale); at least 2 (3 for a loop).
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(const std::vector<Vec2>& p) { changeShape(points_, p); }
  /// Closes the line into an outline (a chain) from the last point back to the first.
  bool loop() const { return loop_; }
  void setLoop(bool on) { changeShape(loop_, on); }

 protected:
  std::string buildPieces(const Vec2& scale, std::vector<ColliderPiece>& out) const override;

 private:
  friend void registerPhysicsComponents(ComponentRegistry&);
  std::vector<Vec2> points_;
  bool loop_ = false;
};

}  // namespace qb
