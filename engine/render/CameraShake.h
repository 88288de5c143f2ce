#pragma once
// The camera-shake service: one-shot shakes from noise, each fading in and then out; any number
// run at once and add up. Put it on the camera object; the Camera adds its offsets to the view
// without touching the transform, so code that turns the camera keeps its own rotation.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace qb {

class ComponentRegistry;

class CameraShake : public Component {
 public:
  CameraShake();

  /// The shaker of the current scene.
  static inline SingleInstance<CameraShake> instance;

  /// Starts a shake: `magnitude` (strength; scaled by the influences below), `roughness` (how
  /// fast it jitters), fading in over `fadeInSeconds`, then out over `fadeOutSeconds`.
  void shake(float magnitude, float roughness, float fadeInSeconds, float fadeOutSeconds);
  /// The same with its noise seeded by `seed` instead of the cosmetic random stream, for shakes
  /// that must leave every stream of the world as it was (effects that may be switched off).
  void shakeSeeded(float magnitude, float roughness, float fadeInSeconds, float fadeOutSeconds, std::uint32_t seed);
  /// Same as shake, on the instance; false (nothing happens) when the scene has none.
  static bool shakeOnce(float magnitude, float roughness, float fadeInSeconds, float fadeOutSeconds);

  /// The player's shake strength, 0 (still) to 1 (full): scales every shake's offsets.
  static inline float strength = 1.0f;

  /// World units of camera offset per unit of magnitude, x and y.
  Vec2 positionInfluence{0.04f, 0.04f};
  /// Degrees of camera roll per unit of magnitude.
  float rotationInfluence = 0.6f;
  /// Noise cycles per second per unit of roughness.
  float frequency = 2.5f;

  /// Current offset of the view, world units.
  Vec2 positionOffset() const { return posOffset_; }
  /// Current roll of the view, degrees.
  float rotationOffset() const { return rotOffset_; }
  /// Shakes still running.
  int activeShakes() const { return static_cast<int>(shakes_.size()); }

  /// Advances every shake by `dt` seconds and sums their offsets (called every frame).
  void advance(float dt);

  void awake() override;
  void update() override;

  static void registerClass(ComponentRegistry& r);

 private:
  struct Shake {
    float magnitude, roughness, fadeIn, fadeOut;
    float age = 0.0f;   // seconds since start
    float tick = 0.0f;  // noise position
    float seed[3] = {0, 0, 0};
  };
  static Shake makeShake(float magnitude, float roughness, float fadeInSeconds, float fadeOutSeconds);
  std::vector<Shake> shakes_;
  Vec2 posOffset_{0.0f, 0.0f};
  float rotOffset_ = 0.0f;
};

}  // namespace qb
