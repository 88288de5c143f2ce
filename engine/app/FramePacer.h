#pragma once
// Paces a windowed frame loop to a frame rate by sleeping until each frame is due. Deadlines
// advance by whole frame periods, so sleeping late now and then never drifts the rate. Kept apart
// from the frame itself: a browser paces by its own animation frames and needs no pacer.
#include <chrono>

namespace qb {

/// The game time a windowed frame advances: the real time since the last frame in whole frames of
/// the target rate, the rest carried to the next frame, so the clock keeps to real time while
/// every frame's duration is one of a few values (a recorded run then holds a frame duration only
/// where it changes, and plays back to the same steps). A stall counts at most kMaxFrames frames.
class FrameClock {
 public:
  /// Most target frames one frame may advance.
  static constexpr int kMaxFrames = 6;
  /// Seconds of game time for a frame after `realSeconds` of real time at `fps` frames per
  /// second; 0 when the display runs faster than the target and this frame is not yet due.
  float next(float realSeconds, int fps);

 private:
  double carry_ = 0.0;
};

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  /// Call when a frame's work is done: sleeps until the next frame is due at `fps` frames per
  /// second. `vsyncHz` is the display's refresh (frames per second) when showing a frame already
  /// waits for it, else 0; at a rate the display keeps by itself nothing more is waited.
  void frameDone(int fps, double vsyncHz = 0.0);
  /// Forgets the deadline (after a stall or a change of rate the pace starts afresh).
  void reset() { started_ = false; }

 private:
  Clock::time_point next_{};
  int fps_ = 0;
  bool started_ = false;
};

}  // namespace qb
