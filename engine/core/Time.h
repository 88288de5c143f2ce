#pragma once
// The game clock. All values in seconds.

namespace qb {

struct Time {
  /// Length of one physics step.
  static constexpr float kFixedStep = 0.02f;
  /// At most this many physics steps run in one frame; the rest of a long frame is dropped.
  static constexpr int kMaxStepsPerFrame = 5;

  /// Game time since launch: the frame's time, or the step's time inside physics-step calls.
  double time = 0.0;
  /// Time of the current frame.
  double frameTime = 0.0;
  /// Time of the last physics step.
  double fixedTime = 0.0;
  /// Duration of the current frame (game time; 0 while paused).
  float deltaTime = 0.0f;
  /// Real duration of the current frame, unaffected by pausing.
  float unscaledDeltaTime = 0.0f;
  /// Multiplies frame durations; 0 pauses the game clock, physics and timed waits.
  float timeScale = 1.0f;
  /// Frames completed since launch.
  long long frameCount = 0;
  /// Of those, frames that ran with the world paused (no game time passed).
  long long heldFrames = 0;
  /// Real frame time summed since launch, pauses included: the clock of what runs while the
  /// world is paused (menus).
  double uiTime = 0.0;
  /// Physics steps completed since launch.
  long long stepCount = 0;
  /// How far the clock stands between the last and the next physics step, 0 to 1.
  float stepAlpha = 0.0f;
  /// Inside the physics-step part of the frame.
  bool inFixedStep = false;
};

}  // namespace qb
