#pragma once
// Seedable random streams. Our own generator and range maths, so a seed gives the same run on
// every compiler and platform (the standard distributions differ between libraries).
#include <cstdint>

namespace qb {

class Random {
 public:
  /// A stream started from a seed.
  explicit Random(std::uint64_t seed = 1);
  /// Restarts the stream from a seed.
  void seed(std::uint64_t seed);
  /// Next raw 32-bit value.
  std::uint32_t next();
  /// Whole number from lo to hi, both ends included; equal ends yield that number; lo > hi swaps.
  int range(int lo, int hi);
  /// Float uniform over the closed range [lo, hi].
  float range(float lo, float hi);
  /// Float uniform over [0, 1].
  float value();
  /// The state, for saving a replay point.
  std::uint64_t state() const { return s_; }
  /// Puts the stream back at a state read with state().
  void setState(std::uint64_t s) { s_ = s; }

 private:
  std::uint64_t s_;
};

}  // namespace qb
