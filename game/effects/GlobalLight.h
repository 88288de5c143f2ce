#pragma once
// The scene's single global 2D light. Anything may flash it to a high intensity, after which it
// decays back by itself to the level it rested at before (1 as drawn, or the mood a stage's sky
// gave it; the light bulb's blinding burst does this). Every full-screen flash of the game goes
// through setLight, so a limit on flashes belongs there alone.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"

namespace qb {
class ComponentRegistry;
class Light2D;
}  // namespace qb

namespace game {

class GlobalLight : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Intensity a light rests at when nothing else set it (the art as drawn).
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
  /// The intensity it rests at and decays back to: the light's own intensity when a flash starts
  /// while no decay is running (the sky's mood in the dungeon, 1 as drawn, 0 for a light that only
  /// adds the flashes over a sky's own lights).
  float rest = kRest;

  /// The one way to flash the scene: intensity `volum`, then a decay back to `rest`. Each call
  /// starts another decay; overlapping decays lower the light together.
  void setLight(int volum);
  /// One decay: down by kDecayStep every kDecayWait s until it leaves [rest, 20].
  qb::Routine reduceLight();
  /// Decays running now.
  int decaying() const { return decaying_; }

  void start() override;

 private:
  int decaying_ = 0;
};

}  // namespace game
