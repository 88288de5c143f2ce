#pragma once
// Measurements of a rendered sound, for checking levels and loop seams without listening.
#include <string>
#include <vector>

namespace qb::synth {

struct Analysis {
  double seconds = 0;  ///< length
  size_t samples = 0;
  double peak = 0;          ///< largest magnitude, linear (1 = full scale)
  double rms = 0;           ///< over the whole sound, linear
  double shortRms = 0;      ///< RMS of the loudest 50 ms, linear
  double seamStep = 0;      ///< |first sample - last sample|: the step a loop makes at its seam
  double typicalStep = 0;   ///< 95th percentile of the sample-to-sample steps over the sound
  double nearSeamStep = 0;  ///< largest step within 10 ms either side of the seam
  bool clipped = false;     ///< a sample reached full scale
  /// The step across the seam is no larger than a typical step of the sound, or than the steps
  /// the sound itself makes around the seam (a pure tone crossing zero there makes its largest
  /// step at the seam). A click stands out from both.
  bool seamless() const { return seamStep <= (typicalStep > nearSeamStep ? typicalStep : nearSeamStep); }
};

Analysis analyze(const std::vector<float>& samples, int sampleRate);

/// Level in dBFS of a linear value; -inf prints as "-inf".
std::string dbfs(double linear);

/// One line: name, length, peak, RMS, loudest 50 ms, seam step against typical step.
std::string describe(const std::string& name, const Analysis& a);

}  // namespace qb::synth
