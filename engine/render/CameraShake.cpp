/*
 * Adds up any number of overlapping shakes into one position offset and one rotation offset. The
 * shake calls only queue an entry; update passes the frame time to advance, which ages the
 * entries, drops finished ones and rebuilds both offsets from zero. Camera reads those offsets
 * when it works out its view.
 */
#include "engine/render/CameraShake.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Noise.h"
#include "engine/render/RenderSettings.h"

namespace qb {

CameraShake::CameraShake() {
  const RenderSettings& s = RenderSettings::get();
  positionInfluence = s.shakePositionInfluence;
  rotationInfluence = s.shakeRotationInfluence;
  frequency = s.shakeFrequency;
  shakes_.reserve(16);
}

// The component that woke last is the one the static shakeOnce reaches.
void CameraShake::awake() { instance.set(this); }

void CameraShake::update() { advance(world().time().deltaTime); }

CameraShake::Shake CameraShake::makeShake(float magnitude, float roughness, float fadeInSeconds, float fadeOutSeconds) {
  // A NaN or infinite argument counts as 0, so it cannot spread into the summed offsets. Roughness
  // and fade times are also held at 0 or more, while a negative magnitude is kept.
  auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  Shake s{};
  s.magnitude = finite(magnitude);
  s.roughness = std::max(0.0f, finite(roughness));
  s.fadeIn = std::max(0.0f, finite(fadeInSeconds));
  s.fadeOut = std::max(0.0f, finite(fadeOutSeconds));
  return s;
}

void CameraShake::shake(float magnitude, float roughness, float fadeInSeconds, float fadeOutSeconds) {
  Shake s = makeShake(magnitude, roughness, fadeInSeconds, fadeOutSeconds);
  Random& r = world().cosmeticRandom();
  for (float& seed : s.seed) seed = r.range(0.0f, 1.0e6f);
  shakes_.push_back(s);
}

void CameraShake::shakeSeeded(float magnitude, float roughness, float fadeInSeconds, float fadeOutSeconds,
                              std::uint32_t seed) {
  Shake s = makeShake(magnitude, roughness, fadeInSeconds, fadeOutSeconds);
  // The same seed gives the same noise places each time, without drawing from the world's random
  // numbers. Adding 12345 lets seed 0 work, as the shifts below would turn 0 into 0 for ever.
  std::uint32_t h = seed * 2654435761u + 12345u;
  for (float& v : s.seed) {
    h ^= h << 13;
    h ^= h >> 17;
    h ^= h << 5;
    // Below 1000000 a float holds whole numbers exactly, so advance gets the same integer back.
    v = static_cast<float>(h % 1000000u);
  }
  shakes_.push_back(s);
}

bool CameraShake::shakeOnce(float magnitude, float roughness, float fadeInSeconds, float fadeOutSeconds) {
  CameraShake* s = instance.get();
  if (!s) return false;
  s->shake(magnitude, roughness, fadeInSeconds, fadeOutSeconds);
  return true;
}

void CameraShake::advance(float dt) {
  posOffset_ = Vec2(0.0f);
  rotOffset_ = 0.0f;
  if (dt < 0.0f || !std::isfinite(dt)) dt = 0.0f;
  size_t keep = 0;
  for (size_t i = 0; i < shakes_.size(); ++i) {
    Shake s = shakes_[i];
    s.age += dt;
    s.tick += dt * s.roughness * frequency;
    float f;
    // Strength rises to full, then falls at once, with no hold between. With fades of 0.1 and 0.4
    // seconds, age 0.3 gives 1 - 0.2 / 0.4 = 0.5. A fade of 0 never reaches its division, because
    // its age range is empty.
    if (s.age < s.fadeIn) f = s.age / s.fadeIn;
    else if (s.age < s.fadeIn + s.fadeOut) f = 1.0f - (s.age - s.fadeIn) / s.fadeOut;
    else continue;  // over: dropped
    const float amp = s.magnitude * f * std::clamp(strength, 0.0f, 1.0f);
    // The seeds start each shake at its own place in the noise, so two shakes never move alike.
    const auto seedOf = [](float v) { return static_cast<std::uint32_t>(v); };
    posOffset_.x += noise::gradient1(s.tick + 0.5f, seedOf(s.seed[0])) * amp * positionInfluence.x;
    posOffset_.y += noise::gradient1(s.tick + 0.5f, seedOf(s.seed[1])) * amp * positionInfluence.y;
    rotOffset_ += noise::gradient1(s.tick + 0.5f, seedOf(s.seed[2])) * amp * rotationInfluence;
    // Survivors move to the front in order. The write place never passes the read place, so no
    // unread shake is overwritten.
    shakes_[keep++] = s;
  }
  shakes_.resize(keep);
}

void CameraShake::registerClass(ComponentRegistry& r) {
  r.add<CameraShake>("CameraShake")
      .field("positionInfluence", &CameraShake::positionInfluence)
      .field("rotationInfluence", &CameraShake::rotationInfluence)
      .field("frequency", &CameraShake::frequency);
}

}  // namespace qb
