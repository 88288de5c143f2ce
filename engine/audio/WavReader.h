#pragma once
// A small RIFF WAVE reader: uncompressed PCM, 8 or 16 bits, mono or stereo.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

/// Decoded samples as OpenAL takes them: interleaved frames, 8-bit unsigned or 16-bit signed
/// in the machine's byte order.
struct PcmData {
  int channels = 0;       ///< 1 (mono) or 2 (stereo)
  int sampleRate = 0;     ///< frames per second, Hz
  int bitsPerSample = 0;  ///< 8 or 16
  std::vector<std::uint8_t> bytes;
  /// Number of frames (one sample per channel).
  int frameCount() const {
    const int frameBytes = channels * bitsPerSample / 8;
    return frameBytes > 0 ? static_cast<int>(bytes.size() / static_cast<size_t>(frameBytes)) : 0;
  }
  /// Length in seconds at the clip's own rate.
  double seconds() const { return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0.0; }
};

/// Decodes a whole WAV file held in memory. On failure returns nothing and `error` (when given)
/// says what is wrong with the file, in words a sound author can act on.
std::optional<PcmData> decodeWav(std::string_view file, std::string* error = nullptr);

/// Encodes PCM data as a WAV file (the sound tool and tests write clips with it).
std::string encodeWav(const PcmData& pcm);

}  // namespace qb
