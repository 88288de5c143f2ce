#pragma once
// The game's own camera tilt: a single component on the camera whose shake sequence, once run
// as a timed routine, tilts the camera at random about its x and y axes every frame for two
// seconds and then puts its rotation back. (Impacts use the camera-shake service instead.)
//
//   CamShaker* s = CamShaker::Instance; s->startRoutine(s->Shake(3.0f));  // 3 degrees at most
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"

namespace qb {
class ComponentRegistry;
}  // namespace qb

namespace game {

class CamShaker;

/// A shake that has not started: nothing happens until it is turned into a routine and run
/// (startRoutine takes it as it is).
class ShakeSequence {
 public:
  ShakeSequence(CamShaker& owner, float magnitude) : owner_(&owner), magnitude_(magnitude) {}
  /// Starts the sequence: its first step runs at once.
  qb::Routine run() const;
  operator qb::Routine() const { return run(); }  // NOLINT: so startRoutine(Shake(m)) reads plainly
  /// Largest tilt, degrees.
  float magnitude() const { return magnitude_; }

 private:
  CamShaker* owner_;
  float magnitude_;
};

class CamShaker : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The single shaker, set when it is created.
  static inline qb::SingleInstance<CamShaker> Instance;

  /// The tilt of the current frame.
  qb::Quat shake{1.0f, 0.0f, 0.0f, 0.0f};

  /// The shake sequence with tilts up to `magnitude` degrees; idle until run.
  ShakeSequence Shake(float magnitude) { return ShakeSequence(*this, magnitude); }

  void awake() override { Instance.set(this); }

 private:
  friend class ShakeSequence;
  qb::Routine shakeSteps(float magnitude);
};

}  // namespace game
