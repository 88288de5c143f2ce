#include "engine/audio/AudioClip.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace qb {

namespace {
std::atomic<std::uint64_t> gNextClipId{1};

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
    : name_(std::move(name)), id_(gNextClipId.fetch_add(1)), pcm_(std::move(pcm)) {}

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
  std::ifstream in(full, std::ios::binary);
  if (!in) return failWith("cannot be opened");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return failWith("read error");
  std::string why;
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
  if (!clip) log::error(error);
  std::lock_guard lock(c.mutex);
  return c.clips.emplace(path, clip).first->second;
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
