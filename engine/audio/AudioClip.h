#pragma once
// A recorded sound: PCM samples from a WAV file under the asset roots. Clips are shared and
// immutable. Short ones (effects) are loaded whole and the audio system uploads each once, when
// it first plays; long ones (music, ambience) keep only where their samples lie in the file and
// are streamed from it while they play.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/WavReader.h"
#include "engine/core/FieldTraits.h"

namespace qb {

class AudioClip {
 public:
  /// A clip from decoded samples; `name` identifies it in messages.
  static std::shared_ptr<const AudioClip> fromPcm(std::string name, PcmData pcm);
  /// Loads a WAV file (relative to the asset roots, or absolute). Not cached, nothing logged:
  /// on failure returns nullptr and `error` names the file and the problem.
  static std::shared_ptr<const AudioClip> load(const std::string& path, std::string* error = nullptr);
  /// The cached clip of a path, loading it on first use. A file that does not load is reported
  /// once in the log (naming the file) and yields nullptr from then on.
  static std::shared_ptr<const AudioClip> get(const std::string& path);
  /// Whether the file of a path is still being prepared (a page renders its sounds while the
  /// game runs): get() then answers nullptr without logging or remembering a failure, and a
  /// source waiting for it plays it once it is there.
  static bool pending(const std::string& path);
  /// Who answers pending(): the page in a browser build, nobody on a desktop (tests set one).
  static void setPendingCheck(std::function<bool(const std::string& path)> check);
  /// Forgets every cached clip and failure.
  static void clearCache();
  /// Clips whose samples take more than this many bytes are streamed from their file (default
  /// 512 KiB: about 6 s of 16-bit mono at 44.1 kHz; every effect is far shorter).
  static void setStreamAbove(std::uint64_t bytes);
  static std::uint64_t streamAbove();

  /// The path or name the clip was made from.
  const std::string& name() const { return name_; }
  /// Process-unique number of this clip.
  std::uint64_t id() const { return id_; }
  int channels() const { return pcm_.channels; }
  /// Frames per second, Hz.
  int sampleRate() const { return pcm_.sampleRate; }
  int bitsPerSample() const { return pcm_.bitsPerSample; }
  int frameCount() const { return frames_; }
  /// Bytes of one frame (all channels).
  int frameBytes() const { return pcm_.channels * pcm_.bitsPerSample / 8; }
  /// Length at pitch 1, seconds.
  double length() const { return pcm_.sampleRate > 0 ? static_cast<double>(frames_) / pcm_.sampleRate : 0.0; }
  /// The samples (interleaved, 8-bit unsigned or 16-bit signed, machine byte order); empty for
  /// a streamed clip.
  const PcmData& pcm() const { return pcm_; }
  /// Played from its file rather than from memory.
  bool streamed() const { return streamed_; }
  /// Streamed clips: the file and the byte where the samples start.
  const std::string& file() const { return file_; }
  std::uint64_t dataOffset() const { return dataOffset_; }

 private:
  AudioClip(std::string name, PcmData pcm);
  std::string name_;
  std::uint64_t id_;
  PcmData pcm_;
  int frames_ = 0;
  bool streamed_ = false;
  std::string file_;
  std::uint64_t dataOffset_ = 0;
};

/// A clip named by a field: the path from data and the clip it loaded (null when the field was
/// empty or the file did not load; the source then stays silent).
struct AudioClipRef {
  std::string path;
  std::shared_ptr<const AudioClip> clip;
  const AudioClip* get() const { return clip.get(); }
  explicit operator bool() const { return clip != nullptr; }
};

template <>
struct FieldTraits<AudioClipRef> {
  static std::string name() { return "audio clip"; }
  /// A WAV path, or null / "" for none. A file that does not load is logged, not thrown: a
  /// missing sound must not stop a scene from loading.
  static void read(const nlohmann::json& j, AudioClipRef& out, RefResolver&);
};

}  // namespace qb
