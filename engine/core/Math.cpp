#include "engine/core/Math.h"

#include <cmath>

namespace qb {

Quat quatFromEuler(const Vec3& e) {
  const Quat qx = glm::angleAxis(deg2rad(e.x), Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(deg2rad(e.y), Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(deg2rad(e.z), Vec3(0, 0, 1));
  return qy * qx * qz;
}

float wrapDegrees(float deg) {
  float d = std::fmod(deg, 360.0f);
  if (d < 0.0f) d += 360.0f;
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

namespace {
// Angles that land within a hair of a quarter turn are snapped, so a facing of 180 reads as
// exactly 180 after a trip through a quaternion.
float tidy(float deg) {
  float d = wrapDegrees(deg);
  const float q = std::round(d / 90.0f) * 90.0f;
  if (std::fabs(d - q) < 1e-3f) d = q;
  return d >= 360.0f ? d - 360.0f : d;
}
}  // namespace

Vec3 eulerFromQuat(const Quat& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row]. Our rotation is Ry * Rx * Rz.
  auto at = [&](int row, int col) { return m[col][row]; };
  const float s = glm::clamp(-at(1, 2), -1.0f, 1.0f);
  float x = std::asin(s), y, z;
  if (std::fabs(s) < 0.99999f) {
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    y = std::atan2(-at(2, 0), at(0, 0));
    z = 0.0f;
  }
  return Vec3(tidy(rad2deg(x)), tidy(rad2deg(y)), tidy(rad2deg(z)));
}

bool approxEqual(const Vec3& a, const Vec3& b) {
  const Vec3 d = a - b;
  return glm::dot(d, d) < 1e-5f * 1e-5f;
}

}  // namespace qb
