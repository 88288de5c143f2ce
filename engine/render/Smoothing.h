#pragma once
// Easing helpers shared by the camera controls.

namespace qb {

/// Critically damped spring from `cur` towards `goal` (frame-rate independent). `vel` carries
/// the speed between calls; `smoothTime` (seconds) is roughly the time to arrive; 0 jumps.
inline float smoothDamp(float cur, float goal, float& vel, float smoothTime, float dt) {
  if (smoothTime <= 0.0f) {
    vel = 0.0f;
    return goal;
  }
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = cur - goal;
  const float temp = (vel + omega * change) * dt;
  vel = (vel - omega * temp) * e;
  float out = goal + (change + temp) * e;
  if ((goal - cur > 0.0f) == (out > goal)) {  // overshoot: settle on the goal
    out = goal;
    vel = 0.0f;
  }
  return out;
}

}  // namespace qb
