#pragma once
// The scene's single global 2D light. Anything may flash it to a high intensity, after which it
// decays back to 1 by itself (the light bulb's blinding burst does this). Every full-screen flash
// of the game goes through setLight, so a limit on flashes belongs there alone.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"

namespace qb {
class Light2D;
}

namespace game {

class GlobalLight : public qb::Component {
 public:
  /// Intensity the light rests at and decays back to.
  static constexpr float kRest = 1.0f;
  /// Highest intensity a decay starts from; anything above (or below kRest) rests at once.
  static constexpr float kCeiling = 20.0f;
  /// Intensity lost per decay step, and seconds between steps (at least one frame).
  static constexpr float kDecayStep = 0.035f;
  static constexpr float kDecayWait = 0.01f;

  /// The scene's global light, set before its first frame.
  static inline qb::SingleInstance<GlobalLight> instance;

  /// Its own 2D light, looked up before the first frame.
  qb::Handle<qb::Light2D> light;
  /// The intensity it rests at (scene data): kRest where it is the scene's only global light; 0
  /// where a sky's own lights already light the scene and this light only adds the flashes.
  float rest = kRest;

  /// The one way to flash the scene: intensity `volum`, then a decay back to 1. Each call starts
  /// another decay; overlapping decays lower the light together.
  void setLight(int volum);
  /// One decay: down by kDecayStep every kDecayWait s until it leaves [rest, 20].
  qb::Routine reduceLight();

  void start() override;
};

}  // namespace game
