#include "engine/app/FramePacer.h"

#include <algorithm>
#include <cmath>

#include <thread>

namespace qb {

float FrameClock::next(float realSeconds, int fps) {
  if (fps <= 0) return realSeconds;
  const double period = 1.0 / fps;
  carry_ = std::min(carry_ + std::max(0.0, static_cast<double>(realSeconds)), kMaxFrames * period);
  const int frames = std::min(kMaxFrames, static_cast<int>(std::floor(carry_ / period + 0.5)));
  if (frames <= 0) return 0.0f;
  carry_ -= frames * period;
  return static_cast<float>(frames * period);
}

void FramePacer::frameDone(int fps, double vsyncHz) {
  if (fps <= 0) return;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
  const auto now = Clock::now();
  if (!started_ || fps != fps_) {
    started_ = true;
    fps_ = fps;
    next_ = now;
  }
  next_ += period;
  // More than a frame behind (a stall, a slow frame): start the pace again rather than rushing
  // frames out to catch up.
  if (now > next_ + period) next_ = now + period;
  if (vsyncHz > 0.0 && fps >= vsyncHz * 0.95) return;  // the display's refresh keeps this pace
  auto wake = next_;
  // With vertical sync the frame's showing waits for a refresh anyway: wake half a refresh early.
  if (vsyncHz > 0.0) wake -= std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(0.5 / vsyncHz));
  if (wake > now) std::this_thread::sleep_until(wake);
}

}  // namespace qb
