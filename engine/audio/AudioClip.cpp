#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/WebPage.h"

namespace qb {

namespace {
std::atomic<std::uint64_t> gNextClipId{1};
std::atomic<std::uint64_t> gStreamAbove{512 * 1024};

// The first bytes of a file read to find its layout: the format chunk and the data chunk's
// header come first in every file the sound tool writes and in nearly all others.
constexpr size_t kHeadBytes = 4096;

struct File {
  std::FILE* f = nullptr;
  explicit File(const std::string& path) : f(std::fopen(path.c_str(), "rb")) {}
  ~File() {
    if (f) std::fclose(f);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
};

struct ClipCache {
  std::mutex mutex;  // clips may be loaded by a loader thread one day; the map is tiny
  std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips;  // null: failed once
};
ClipCache& cache() {
  static ClipCache c;
  return c;
}
}  // namespace

AudioClip::AudioClip(std::string name, PcmData pcm)
    : name_(std::move(name)), id_(gNextClipId.fetch_add(1)), pcm_(std::move(pcm)), frames_(pcm_.frameCount()) {}

void AudioClip::setStreamAbove(std::uint64_t bytes) { gStreamAbove = bytes; }
std::uint64_t AudioClip::streamAbove() { return gStreamAbove; }

std::shared_ptr<const AudioClip> AudioClip::fromPcm(std::string name, PcmData pcm) {
  return std::shared_ptr<const AudioClip>(new AudioClip(std::move(name), std::move(pcm)));
}

std::shared_ptr<const AudioClip> AudioClip::load(const std::string& path, std::string* error) {
  auto failWith = [&](const std::string& why) -> std::shared_ptr<const AudioClip> {
    if (error) *error = "audio clip '" + path + "': " + why;
    return nullptr;
  };
  if (path.empty()) return failWith("no file named");
  const std::string full = assets::resolve(path);
  if (full.empty()) return failWith("file not found under the asset folders");
  File in(full);
  if (!in.f || std::fseek(in.f, 0, SEEK_END) != 0) return failWith("cannot be opened");
  const long size = std::ftell(in.f);
  if (size < 0 || std::fseek(in.f, 0, SEEK_SET) != 0) return failWith("cannot be read");
  std::string why;
  if (static_cast<std::uint64_t>(size) > gStreamAbove) {
    // Long: only the layout is read now; the samples are streamed while the clip plays.
    std::string head(std::min(kHeadBytes, static_cast<size_t>(size)), '\0');
    if (std::fread(head.data(), 1, head.size(), in.f) != head.size()) return failWith("read error");
    if (auto w = readWavLayout(head, static_cast<std::uint64_t>(size), &why)) {
      if (w->frames * static_cast<std::uint64_t>(w->channels * w->bitsPerSample / 8) > gStreamAbove) {
        PcmData shape;
        shape.channels = w->channels;
        shape.sampleRate = w->sampleRate;
        shape.bitsPerSample = w->bitsPerSample;
        auto clip = std::shared_ptr<AudioClip>(new AudioClip(path, std::move(shape)));
        clip->frames_ = static_cast<int>(w->frames);
        clip->streamed_ = true;
        clip->file_ = full;
        clip->dataOffset_ = w->dataOffset;
        return clip;
      }
    }
    if (std::fseek(in.f, 0, SEEK_SET) != 0) return failWith("cannot be read");
  }
  // Short (or laid out unusually): one read of the whole file, decoded in memory.
  std::string bytes(static_cast<size_t>(size), '\0');
  if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), in.f) != bytes.size()) return failWith("read error");
  auto pcm = decodeWav(bytes, &why);
  if (!pcm) return failWith(why);
  return fromPcm(path, std::move(*pcm));
}

std::shared_ptr<const AudioClip> AudioClip::get(const std::string& path) {
  auto& c = cache();
  {
    std::lock_guard lock(c.mutex);
    auto it = c.clips.find(path);
    if (it != c.clips.end()) return it->second;
  }
  std::string error;
  auto clip = load(path, &error);
  if (!clip && pending(path)) return nullptr;  // not there yet: looked for again at the next ask
  if (!clip) log::error(error);
  std::lock_guard lock(c.mutex);
  return c.clips.emplace(path, clip).first->second;
}

namespace {
std::function<bool(const std::string&)>& pendingCheck() {
  static std::function<bool(const std::string&)> check =
      kInBrowser ? std::function<bool(const std::string&)>(&pageSoundPending) : nullptr;
  return check;
}
}  // namespace

bool AudioClip::pending(const std::string& path) { return !path.empty() && pendingCheck() && pendingCheck()(path); }

void AudioClip::setPendingCheck(std::function<bool(const std::string& path)> check) {
  pendingCheck() = std::move(check);
}

void AudioClip::clearCache() {
  auto& c = cache();
  std::lock_guard lock(c.mutex);
  c.clips.clear();
}

void FieldTraits<AudioClipRef>::read(const nlohmann::json& j, AudioClipRef& out, RefResolver&) {
  if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
    out = AudioClipRef{};
    return;
  }
  if (!j.is_string()) throw FieldError("expected a WAV path or null, got " + jsonKind(j));
  out.path = j.get<std::string>();
  out.clip = AudioClip::get(out.path);
}

}  // namespace qb
