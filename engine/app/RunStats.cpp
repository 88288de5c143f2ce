/*
 * Sorts durations into fixed histograms and turns them into a text block of statistics. Each
 * frame's figures go to one sample per kind of work, and report() reads counts, sums and quantiles
 * back out of them. CPU time is a difference from a stored start, so it leaves out start-up only
 * if that start was set before the first frame. Figures the platform cannot give come back as 0.
 */
#include "engine/app/RunStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#endif

namespace qb {

namespace {

constexpr double kFirstBin = 1e-6;  // seconds
// Dividing a logarithm by this counts steps of 1 %, so bins widen with the duration and the
// relative error stays even.
const double kBinRatio = std::log(1.01);

// p50, p99 and max of a sample, milliseconds, as one aligned line.
std::string line(const char* name, const TimeSample& v) {
  char buf[160];
  if (v.empty()) {
    std::snprintf(buf, sizeof buf, "  %-9s (none)\n", name);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "  %-9s p50 %8.3f ms   p99 %8.3f ms   max %8.3f ms   (%zu)\n", name,
                v.quantile(0.50) * 1e3, v.quantile(0.99) * 1e3, v.max() * 1e3, v.size());
  return buf;
}

}  // namespace

// Bin 0 takes everything up to 1 microsecond, and the last bin everything too long for the others.
// 1 ms is 694.2 steps above the first edge, so it lands in bin 695.
void TimeSample::add(double s) {
  int bin = 0;
  if (s > kFirstBin) bin = std::min(kBins - 1, 1 + static_cast<int>(std::log(s / kFirstBin) / kBinRatio));
  ++bins_[static_cast<std::size_t>(bin)];
  ++count_;
  sum_ += s;
  // The first value replaces the initial 0 outright; count_ must already be raised here.
  max_ = count_ == 1 ? s : std::max(max_, s);
}

double TimeSample::quantile(double q) const {
  if (count_ == 0) return 0.0;
  // Zero-based rank in sorted order: q 0.5 of 4 values gives rank 2, the third smallest. The cap
  // keeps q = 1 on the last value.
  const auto rank = std::min(count_ - 1, static_cast<std::size_t>(q * static_cast<double>(count_)));
  std::size_t seen = 0;
  for (int b = 0; b < kBins; ++b) {
    seen += bins_[static_cast<std::size_t>(b)];
    if (seen > rank) {
      if (b == 0) return std::min(kFirstBin, max_);
      // The middle of the bin, never past the largest value seen.
      return std::min(max_, kFirstBin * std::exp((b - 0.5) * kBinRatio));
    }
  }
  return max_;
}

void RunStats::addFrame(double frameSeconds, const std::vector<double>& stepSeconds, double drawSeconds,
                        double presentSeconds) {
  frame_.add(frameSeconds);
  for (double s : stepSeconds) step_.add(s);
  // Zero means not drawn; counting it would pull the percentiles down.
  if (drawSeconds > 0.0) draw_.add(drawSeconds);
  if (presentSeconds > 0.0) present_.add(presentSeconds);
  const size_t n = stepSeconds.size();
  // The index is the step count, so a first frame with 3 steps grows the list to 4 entries.
  if (stepsPerFrame_.size() <= n) stepsPerFrame_.resize(n + 1, 0);
  ++stepsPerFrame_[n];
}

std::string RunStats::report(std::uint64_t checksum, double gameSeconds) const {
  std::string out = "stats:\n";
  char buf[200];
  const double frames = static_cast<double>(frame_.size());
  // Sums work only, without pacing waits: 60 s of game time over 6 s of work reads as 10 times
  // real time.
  const double work = frame_.sum();
  std::snprintf(buf, sizeof buf, "  frames    %zu over %.2f s of game time (%.1f times real time)\n", frame_.size(),
                gameSeconds, work > 0.0 ? gameSeconds / work : 0.0);
  out += buf;
  out += line("frame", frame_);
  out += line("step", step_);
  out += line("draw", draw_);
  out += line("present", present_);
  if (!interval_.empty()) {
    const double sum = interval_.sum();
    out += line("interval", interval_);
    // Frames over total time, not a mean of per-frame rates, so long intervals weigh in fully.
    std::snprintf(buf, sizeof buf, "  rate      %.3f frames per second\n", static_cast<double>(interval_.size()) / sum);
    out += buf;
  }
  out += "  steps     per frame:";
  for (size_t i = 0; i < stepsPerFrame_.size(); ++i) {
    std::snprintf(buf, sizeof buf, " %zu x%lld", i, stepsPerFrame_[i]);
    out += buf;
  }
  std::snprintf(buf, sizeof buf, " (mean %.3f)\n", frames > 0 ? static_cast<double>(step_.size()) / frames : 0.0);
  out += buf;
  const double cpu = processCpuSeconds() - cpuStart_;
  // Where CPU time is unknown the difference is not positive, and the line is left out.
  if (cpu > 0.0 && frames > 0) {
    std::snprintf(buf, sizeof buf, "  cpu       %.3f ms per frame (process, all threads)\n", cpu / frames * 1e3);
    out += buf;
  }
  std::snprintf(buf, sizeof buf, "  load      %.3f ms (first scene)\n", sceneLoad_ * 1e3);
  out += buf;
  std::snprintf(buf, sizeof buf, "  memory    %.1f MiB peak\n",
                static_cast<double>(peakMemoryBytes()) / (1024.0 * 1024.0));
  out += buf;
  std::snprintf(buf, sizeof buf, "  checksum  %016llx\n", static_cast<unsigned long long>(checksum));
  out += buf;
  return out;
}

double RunStats::processCpuSeconds() {
#if defined(__unix__) || defined(__APPLE__)
  rusage u{};
  if (getrusage(RUSAGE_SELF, &u) != 0) return 0.0;
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return sec(u.ru_utime) + sec(u.ru_stime);
#else
  return 0.0;
#endif
}

std::uint64_t RunStats::peakMemoryBytes() {
#if defined(__APPLE__)
  rusage u{};
  return getrusage(RUSAGE_SELF, &u) == 0 ? static_cast<std::uint64_t>(u.ru_maxrss) : 0;  // bytes there
#elif defined(__unix__) && !defined(__EMSCRIPTEN__)
  rusage u{};
  return getrusage(RUSAGE_SELF, &u) == 0 ? static_cast<std::uint64_t>(u.ru_maxrss) * 1024u : 0;  // KiB here
#else
  return 0;
#endif
}

}  // namespace qb
