#pragma once
// A rectangle collider, centred on the offset in its object's own frame.
#include "engine/physics/Collider.h"

namespace qb {

class BoxCollider : public Collider {
 public:
  /// Full width and height, world units (before the object's scale); both must be positive.
  Vec2 size() const { return size_; }
  void setSize(const Vec2& s) { changeShape(size_, s); }

 protected:
  std::string buildPieces(const Vec2& scale, std::vector<ColliderPiece>& out) const override;

 private:
  friend void registerPhysicsComponents(ComponentRegistry&);
  Vec2 size_{1.0f, 1.0f};
};

}  // namespace qb
