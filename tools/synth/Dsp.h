#pragma once
// Small signal-processing pieces shared by the renderers.
#include <cmath>
#include <cstdint>

namespace qb::synth {

/// Seeded random stream (splitmix64): the same seed gives the same sound on every machine.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  /// Uniform in [lo, hi).
  double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
  /// Whole number from lo to hi, both included.
  int range(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }

 private:
  std::uint64_t s_;
};

/// Derives an independent seed for a numbered part of a sound (a voice, a note, an event).
inline std::uint64_t subSeed(std::uint64_t seed, std::uint64_t part) {
  Rng r(seed * 0x100000001B3ull + part * 0x9E3779B97F4A7C15ull + 1);
  r.next();
  return r.next();
}

/// State-variable filter (trapezoidal integration): stable under fast cutoff changes, and it
/// gives low, band and high outputs from one state.
class Svf {
 public:
  /// Cutoff in Hz at sample rate `fs`; `k` is the damping (2 = soft, near 0 = ringing).
  void set(double cutoff, double k, double fs) {
    double fc = std::fmin(std::fmax(cutoff, 10.0), fs * 0.45);
    g_ = std::tan(3.14159265358979323846 * fc / fs);
    k_ = k;
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
  }
  /// Filters one sample; read low(), band(), high() afterwards.
  void tick(double v0) {
    double v3 = v0 - ic2_;
    double v1 = a1_ * ic1_ + a2_ * v3;
    double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    low_ = v2;
    band_ = v1;
    high_ = v0 - k_ * v1 - v2;
  }
  double low() const { return low_; }
  double band() const { return band_; }
  double high() const { return high_; }
  double damping() const { return k_; }

 private:
  double g_ = 0, k_ = 2, a1_ = 0, a2_ = 0, a3_ = 0;
  double ic1_ = 0, ic2_ = 0;
  double low_ = 0, band_ = 0, high_ = 0;
};

/// Output ceiling of every rendered sound: -1 dBFS, so no sample reaches full scale.
constexpr double kCeiling = 0.8912509;
/// Level above which the soft limiter starts to bend the signal.
constexpr double kKnee = 0.5;

/// Memoryless soft limiter: straight below the knee, approaching the ceiling above it. Being
/// memoryless, it keeps a seamless loop seamless.
inline double softClip(double x) {
  double a = std::fabs(x);
  if (a <= kKnee) return x;
  double span = kCeiling - kKnee;
  double y = kKnee + span * std::tanh((a - kKnee) / span);
  return x < 0 ? -y : y;
}

}  // namespace qb::synth
