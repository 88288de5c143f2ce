#pragma once
// Critically damped smoothing toward a target (the usual "smooth damp" of game editors): a
// spring that reaches the target in about `smoothTime` without overshooting, with its running
// rate kept by the caller between calls. Uses the standard rational approximation of
// exp(-2 dt / smoothTime).
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Math.h"

namespace qb {

namespace detail {
template <class V>
float smoothDampDot(const V& a, const V& b) {
  if constexpr (std::is_same_v<V, float>) return a * b;
  else return glm::dot(a, b);
}
template <class V>
float smoothDampLength(const V& a) {
  if constexpr (std::is_same_v<V, float>) return std::abs(a);
  else return glm::length(a);
}
}  // namespace detail

/// Moves `current` toward `target`. `velocity` is the running rate (units per second) that the
/// caller keeps between calls; `smoothTime` is roughly the time to reach the target (seconds,
/// at least 0.0001); `maxSpeed` caps the speed (units per second, none by default); `dt` is the
/// time step in seconds. Never passes the target.
template <class V>
V smoothDamp(const V& current, V target, V& velocity, float smoothTime, float dt,
             float maxSpeed = std::numeric_limits<float>::infinity()) {
  smoothTime = std::max(0.0001f, smoothTime);
  if (!(dt > 0.0f)) return current;
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  V change = current - target;
  const V originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  const float len = detail::smoothDampLength(change);
  if (std::isfinite(maxChange) && len > maxChange && len > 0.0f) change = change * (maxChange / len);
  target = current - change;
  const V temp = (velocity + change * omega) * dt;
  velocity = (velocity - temp * omega) * e;
  V output = target + (change + temp) * e;
  // Landed past the target: stop on it.
  if (detail::smoothDampDot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    velocity = (output - originalTarget) / dt;
  }
  return output;
}

}  // namespace qb
