#pragma once
// A capsule: a rectangle with half circles on two opposite ends, around the offset in its
// object's own frame. Vertical capsules have their round ends at the top and bottom: the width
// is the diameter and the height the full length (a height below the width leaves a circle).
#include "engine/core/FieldTraits.h"
#include "engine/physics/Collider.h"

namespace qb {

/// Which way a capsule's long side runs.
enum class CapsuleDirection { Vertical, Horizontal };

class CapsuleCollider : public Collider {
 public:
  /// Full width and height, world units (before the object's scale); both must be positive.
  Vec2 size() const { return size_; }
  void setSize(const Vec2& s) { changeShape(size_, s); }
  /// Which way the long side runs.
  CapsuleDirection direction() const { return direction_; }
  void setDirection(CapsuleDirection d) { changeShape(direction_, d); }

 protected:
  std::string buildPieces(const Vec2& scale, std::vector<ColliderPiece>& out) const override;

 private:
  friend void registerPhysicsComponents(ComponentRegistry&);
  Vec2 size_{0.5f, 1.0f};
  CapsuleDirection direction_ = CapsuleDirection::Vertical;
};

template <>
struct FieldTraits<CapsuleDirection> {
  static std::string name() { return "capsule direction"; }
  /// "vertical" or "horizontal".
  static void read(const nlohmann::json& j, CapsuleDirection& out, RefResolver&);
};

}  // namespace qb
