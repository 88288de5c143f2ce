#pragma once
// One math vocabulary for the whole tree: glm vectors, angles in degrees at every public seam.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace qb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// Colour with red, green, blue and alpha; channels above 1 are kept until drawing clamps them.
using Color = glm::vec4;

constexpr float kPi = 3.14159265358979323846f;
/// Degrees to radians.
constexpr float deg2rad(float deg) { return deg * (kPi / 180.0f); }
/// Radians to degrees.
constexpr float rad2deg(float rad) { return rad * (180.0f / kPi); }

/// Rotation from Euler angles in degrees, applied z first, then x, then y (the editor's order).
Quat quatFromEuler(const Vec3& eulerDeg);
/// Euler angles in degrees (each in [0, 360)) of a rotation, the inverse of quatFromEuler.
Vec3 eulerFromQuat(const Quat& q);
/// Wraps an angle in degrees into [0, 360).
float wrapDegrees(float deg);
/// True when two vectors lie closer than 1e-5 world units (the engine's vector equality).
bool approxEqual(const Vec3& a, const Vec3& b);

}  // namespace qb
