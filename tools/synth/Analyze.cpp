/*
 * Measures a rendered sound with analyze() and puts the figures on one line of text with
 * describe(). The sample-to-sample steps feed both figures that seamless() holds against the jump
 * from the last sample to the first. Levels stay linear in Analysis and become decibels only when
 * dbfs() formats them.
 */
#include "tools/synth/Analyze.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/synth/Render.h"

namespace qb::synth {

namespace {
// Reorders v, since nth_element sorts only as far as the wanted rank. With 101 values that rank is
// 0.95 * 100 = 95, counted from 0.
double percentile95(std::vector<float>& v) {
  if (v.empty()) return 0.0;
  auto at = v.begin() + static_cast<long>(0.95 * double(v.size() - 1));
  std::nth_element(v.begin(), at, v.end());
  return *at;
}
}  // namespace

Analysis analyze(const std::vector<float>& s, int sampleRate) {
  Analysis a;
  a.samples = s.size();
  a.seconds = sampleRate > 0 ? double(s.size()) / sampleRate : 0.0;
  if (s.empty()) return a;
  for (float v : s) a.peak = std::max(a.peak, double(std::fabs(v)));
  a.clipped = a.peak >= 32767.0 / 32767.0 - 1e-6;
  a.rms = rms(s);
  a.shortRms = maxWindowRms(s, static_cast<size_t>(0.05 * sampleRate));
  a.seamStep = std::fabs(double(s.front()) - double(s.back()));
  if (s.size() > 1) {
    std::vector<float> steps(s.size() - 1);
    for (size_t i = 0; i + 1 < s.size(); ++i) steps[i] = std::fabs(s[i + 1] - s[i]);
    const size_t n = std::min(steps.size() / 2, static_cast<size_t>(0.01 * sampleRate));
    // Reads the steps by position from both ends, so it must run before percentile95 shuffles
    // them.
    for (size_t i = 0; i < n; ++i)
      a.nearSeamStep = std::max({a.nearSeamStep, double(steps[i]), double(steps[steps.size() - 1 - i])});
    a.typicalStep = percentile95(steps);
  }
  return a;
}

std::string dbfs(double linear) {
  if (linear <= 0) return "-inf";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", 20.0 * std::log10(linear));
  return buf;
}

std::string describe(const std::string& name, const Analysis& a) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "%s: %.3f s (%zu samples), peak %s dBFS%s, RMS %s dBFS, loudest 50 ms %s dBFS, "
                "seam step %.5f (typical %.5f, near seam %.5f) %s",
                name.c_str(), a.seconds, a.samples, dbfs(a.peak).c_str(), a.clipped ? " CLIPPED" : "",
                dbfs(a.rms).c_str(), dbfs(a.shortRms).c_str(), a.seamStep, a.typicalStep, a.nearSeamStep,
                a.seamless() ? "seamless" : "SEAM JUMP");
  return buf;
}

}  // namespace qb::synth
