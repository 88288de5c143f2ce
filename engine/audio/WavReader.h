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

/// Where a WAV file's samples lie and how they are laid out, for playing it from the file.
struct WavLayout {
  int channels = 0, sampleRate = 0, bitsPerSample = 0;
  std::uint64_t dataOffset = 0;  ///< first sample's byte in the file
  std::uint64_t frames = 0;      ///< frames in the data chunk
};

/// Reads the layout from a file's first bytes (`head`: through the format chunk and the data
/// chunk's header) given the whole file's size; the samples themselves are not read. Fails like
/// decodeWav, also when the format chunk lies beyond `head`.
std::optional<WavLayout> readWavLayout(std::string_view head, std::uint64_t fileSize, std::string* error = nullptr);

/// Decodes a whole WAV file held in memory. On failure returns nothing and `error` (when given)
/// says what is wrong with the file, in words a sound author can act on.
std::optional<PcmData> decodeWav(std::string_view file, std::string* error = nullptr);

/// Encodes PCM data as a WAV file (the sound tool and tests write clips with it).
std::string encodeWav(const PcmData& pcm);

}  // namespace qb
