#pragma once
// Paces a windowed frame loop to a frame rate by sleeping until each frame is due. Deadlines
// advance by whole frame periods, so sleeping late now and then never drifts the rate. Kept apart
// from the frame itself: a browser paces by its own animation frames and needs no pacer.
#include <chrono>

namespace qb {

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
