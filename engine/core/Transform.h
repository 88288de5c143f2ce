#pragma once
// Position, rotation (Euler degrees) and scale of a scene object, with parent and children.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace qb {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject& gameObject() const { return owner_; }

  /// Position relative to the parent, world units.
  const Vec3& localPosition() const { return localPos_; }
  void setLocalPosition(const Vec3& p);
  /// Euler angles relative to the parent, degrees (as set; not normalised).
  const Vec3& localEulerAngles() const { return localEuler_; }
  void setLocalEulerAngles(const Vec3& deg);
  /// Local scale factors.
  const Vec3& localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s);
  /// Rotation relative to the parent.
  Quat localRotation() const { return quatFromEuler(localEuler_); }

  /// Position in the world, world units.
  Vec3 position() const;
  void setPosition(const Vec3& worldPos);
  /// Rotation in the world.
  Quat rotation() const;
  void setRotation(const Quat& worldRot);
  /// World Euler angles in degrees, each in [0, 360); (0, 180, z) is the left-facing form.
  Vec3 eulerAngles() const;
  void setEulerAngles(const Vec3& worldDeg);
  /// World scale (product of the scales along the parent chain).
  Vec3 lossyScale() const;

  /// The object's own right axis in world space (mirrored by a half turn about y).
  Vec3 right() const;
  /// The object's own up axis in world space.
  Vec3 up() const;
  /// Moves by a vector in world units; in own axes when `local` (so (1,0,0) is "forward").
  void translate(const Vec3& delta, bool local = true);
  /// Rotates by Euler degrees about the object's own axes.
  void rotate(const Vec3& eulerDeg);

  /// Local-to-world matrix.
  Mat4 worldMatrix() const;
  /// Local-to-world matrix for drawing: uses physics interpolation poses where set.
  Mat4 renderMatrix() const;
  /// World position of a point given in this object's local space.
  Vec3 transformPoint(const Vec3& local) const;
  /// Local position of a world point.
  Vec3 inverseTransformPoint(const Vec3& world) const;

  /// Overrides the drawn world pose (position and z angle in degrees) until cleared; physics
  /// uses it to interpolate bodies between steps. Game code never needs it.
  void setRenderOverride(const Vec3& worldPos, const Quat& worldRot);
  void clearRenderOverride() { hasRenderOverride_ = false; }
  bool hasRenderOverride() const { return hasRenderOverride_; }

  /// Parent transform, or nullptr at the root.
  Transform* parent() const { return parent_; }
  /// Re-parents; keeps the world pose when `keepWorld` (the usual editor behaviour).
  void setParent(Transform* newParent, bool keepWorld = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int i) const { return children_.at(static_cast<size_t>(i)); }
  /// Child (or deeper, with '/' separated names) by name, or nullptr.
  Transform* find(const std::string& path) const;
  /// Bumped on every change to this transform's local values.
  unsigned version() const { return version_; }

  /// Channels of World::takeChanged: the engine modules that follow transforms.
  static constexpr int kWatchPhysics = 0;
  static constexpr int kWatchChannels = 1;
  /// Follows this transform and its parents for a module: from now on a change to one of them
  /// (local values, parent, the object's layer) lists that transform once on the channel, so a
  /// module that looks below the listed transforms sees every change that reaches what it follows.
  void watch(int channel);
  /// Whether a module follows this transform or one below it on the channel.
  bool watched(int channel) const { return (watch_ >> channel) & 1u; }
  /// Lists the transform for the modules that follow it without changing it (its object's layer
  /// changed).
  void noteChange() {
    if (watch_ & ~listed_) list();
  }

 private:
  friend class GameObject;
  friend class World;
  GameObject& owner_;
  Vec3 localPos_{0.0f};
  Vec3 localEuler_{0.0f};
  Vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  unsigned version_ = 0;
  std::uint8_t watch_ = 0;   // channels following this transform or one below it
  std::uint8_t listed_ = 0;  // channels whose change list holds it
  bool hasRenderOverride_ = false;
  Vec3 renderPos_{0.0f};
  Quat renderRot_{1.0f, 0.0f, 0.0f, 0.0f};
  // The local matrix, worked out again only after a change: most objects of a stage never move,
  // and drawing asks for every visible one's matrix each frame.
  mutable Mat4 localCache_{1.0f};
  mutable bool localCached_ = false;
  Mat4 localMatrix() const;
  void changed() {
    ++version_;
    localCached_ = false;
    noteChange();
  }
  void list();
};

}  // namespace qb
