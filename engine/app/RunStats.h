#pragma once
// What `--stats` prints at exit: frame, physics step, draw and present times (p50, p99, max),
// steps per frame, CPU per frame, the scene load, peak memory and the state checksum.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qb {

/// Durations summed up in a fixed amount of memory however long the run: count, sum, max, and a
/// histogram of 1 % wide bins from 1 microsecond to beyond 10 s for the percentiles.
class TimeSample {
 public:
  /// Adds one duration, seconds.
  void add(double seconds);
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  double sum() const { return sum_; }
  double max() const { return max_; }
  /// The duration below which a fraction `q` of the sample lies, seconds (within 1 %).
  double quantile(double q) const;

 private:
  static constexpr int kBins = 1700;
  std::array<std::uint64_t, kBins> bins_{};
  std::size_t count_ = 0;
  double sum_ = 0.0, max_ = 0.0;
};

class RunStats {
 public:
  /// Adds one frame: its work in the frame loop, each physics step, drawing and showing it
  /// (0: not drawn), all seconds.
  void addFrame(double frameSeconds, const std::vector<double>& stepSeconds, double drawSeconds, double presentSeconds);
  /// Adds the time from one frame's start to the next one's (pacing included), seconds.
  void addInterval(double seconds) { interval_.add(seconds); }
  /// The first scene's load, seconds of wall time.
  void setSceneLoad(double seconds) { sceneLoad_ = seconds; }
  /// Where the process's CPU time stood before the first frame (see processCpuSeconds).
  void setCpuStart(double seconds) { cpuStart_ = seconds; }
  /// The block, one figure per line, ending with the checksum.
  std::string report(std::uint64_t checksum, double gameSeconds) const;

  /// CPU seconds the process has used so far (user and system), or 0 where unknown.
  static double processCpuSeconds();
  /// Peak resident memory of the process, bytes, or 0 where unknown.
  static std::uint64_t peakMemoryBytes();

 private:
  // Bounded: a run of hours keeps no per-frame list.
  TimeSample frame_, step_, draw_, present_, interval_;
  std::vector<long long> stepsPerFrame_;  // frames that ran 0, 1, 2, ... steps
  double sceneLoad_ = 0.0, cpuStart_ = 0.0;
};

}  // namespace qb
