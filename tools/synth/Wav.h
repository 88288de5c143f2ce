#pragma once
// 16-bit PCM WAV files.
#include <string>
#include <vector>

namespace qb::synth {

/// Samples read from a WAV file, as floats in [-1, 1] (the first channel if there are more).
struct WavData {
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;
};

/// Converts to 16-bit with rounding (values beyond [-1, 1] are held at full scale).
std::vector<short> toPcm16(const std::vector<float>& samples);

/// Writes mono 16-bit samples; the file appears whole or not at all. Throws std::runtime_error
/// naming the file on failure.
void writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate);

/// Reads a 16-bit PCM WAV file. Throws std::runtime_error naming the file and the problem.
WavData readWav(const std::string& path);

}  // namespace qb::synth
