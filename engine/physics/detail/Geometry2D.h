#pragma once
// Plane geometry the physics module needs between our transforms and Box2D: reading a 2D pose
// out of a 4x4 transform, convex hulls, triangulation and small hashes. Internal to the module.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace qb {
class Transform;
}

namespace qb::phys {

/// A 2D affine frame read from a transform: p_world = R(angle) * diag(mirror ? -sx : sx, sy) * p + origin.
struct Frame2D {
  Vec2 origin{0.0f};
  /// Radians, counter-clockwise.
  float angle = 0.0f;
  /// Absolute scale along the local x and y axes.
  Vec2 scale{1.0f};
  /// The frame flips x (a half turn about the vertical axis, or any odd number of flips).
  bool mirrored = false;

  /// Maps a point given in the frame's (unscaled) local coordinates.
  Vec2 apply(const Vec2& p) const;
  /// Maps a point already scaled: only the mirror, the rotation and the origin are applied.
  Vec2 applyScaled(const Vec2& p) const;
};

/// The 2D frame of a transform's world matrix.
Frame2D frameOf(const Transform& t);
/// The 2D frame of the x/y part of a matrix.
Frame2D frameOfMatrix(const Mat4& m);
/// The frame of `child` expressed in a rotated and translated (unscaled) parent pose.
Frame2D relativeFrame(const Frame2D& parentPose, const Mat4& childWorld);

/// Rotates a vector by an angle in radians.
Vec2 rotate(const Vec2& v, float angle);
/// Twice the signed area of a polygon (positive when counter-clockwise).
float signedArea2(const std::vector<Vec2>& pts);
/// Convex hull (counter-clockwise, no collinear points) after merging points closer than `weld`.
std::vector<Vec2> convexHull(std::vector<Vec2> pts, float weld);
/// Whether a simple polygon is convex (either winding; collinear points allowed).
bool isConvex(const std::vector<Vec2>& pts);
/// Splits a simple polygon into triangles by ear clipping; empty when it is not simple.
std::vector<std::vector<Vec2>> triangulate(std::vector<Vec2> pts);
/// Drops points closer than `weld` to the point before them (and, for loops, the last to the first).
std::vector<Vec2> dropNearDuplicates(const std::vector<Vec2>& pts, float weld, bool loop);

/// Mixes a value into a running 64-bit hash.
inline std::uint64_t hashMix(std::uint64_t h, std::uint64_t v) {
  v *= 0x9E3779B97F4A7C15ull;
  v ^= v >> 29;
  h ^= v + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
  return h;
}
/// A hash of the transforms (identity and change counter) from `t` up to, not including, `stop`;
/// it changes whenever any of their local values or their parents change.
std::uint64_t chainKey(const Transform* t, const Transform* stop);

}  // namespace qb::phys
