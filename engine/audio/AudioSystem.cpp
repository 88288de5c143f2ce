#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#else
// A browser's OpenAL plays to the page only: no loopback device there (headless runs are native).
using LPALCRENDERSAMPLESSOFT = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
#define QB_NO_AL_LOOPBACK
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Assets.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace qb {

using audio_detail::SourceState;

struct AudioSystem::Backend {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  int rate = 0;
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    ALuint id = 0;
  };
  std::unordered_map<std::uint64_t, Buffer> buffers;  // by clip id
  std::vector<float> scratch;
  std::vector<float> captured;
  int updatesSinceSweep = 0;
  bool uploadFailureLogged = false;
};

// A streamed clip playing on a voice: its own file handle and a small queue of buffers refilled
// as the voice plays them. Looping reads on from the start inside the same buffer: no seam.
struct AudioSystem::Stream {
  static constexpr int kBuffers = 4;
  static constexpr int kFrames = 8192;  // per buffer: four make 0.74 s at 44.1 kHz
  std::FILE* file = nullptr;
  ALuint buffers[kBuffers] = {};
  std::deque<std::uint64_t> starts;  // clip frame where each queued buffer begins
  std::vector<ALuint> idle;          // buffers not queued
  std::uint64_t next = 0;            // next clip frame to read
  bool ended = false;                // read to the end of a clip that does not loop
  std::vector<std::uint8_t> scratch;
  ~Stream() {
    if (file) std::fclose(file);
  }
};

namespace {

// OpenAL Soft reads its configuration files and starts its output backends (connecting to the
// sound server, probing sound cards) at its first call, whichever device is asked for. A
// headless run renders through the loopback device alone, so for that first call the backends
// are limited to the null one, the home folder (where a user's configuration lives) is hidden
// and the library's own log lines are silenced; the environment is put back right after.
class LoopbackOnlyStart {
 public:
  LoopbackOnlyStart() {
    if (started()) return;
    started() = true;
    active_ = true;
    for (auto& [name, value] : vars_) {
      const char* old = std::getenv(name);
      saved_.push_back(old ? std::optional<std::string>(old) : std::nullopt);
      if (value) ::setenv(name, value, 1);
      else ::unsetenv(name);
    }
  }
  ~LoopbackOnlyStart() {
    if (!active_) return;
    for (size_t i = 0; i < vars_.size(); ++i) {
      if (saved_[i]) ::setenv(vars_[i].first, saved_[i]->c_str(), 1);
      else ::unsetenv(vars_[i].first);
    }
  }
  /// Any ALC call made: the library has read its configuration.
  static bool& started() {
    static bool s = false;
    return s;
  }

 private:
  const std::vector<std::pair<const char*, const char*>> vars_ = {
      {"ALSOFT_DRIVERS", "null"}, {"ALSOFT_LOGLEVEL", "0"}, {"HOME", nullptr}, {"XDG_CONFIG_HOME", nullptr}};
  std::vector<std::optional<std::string>> saved_;
  bool active_ = false;
};

const char* modeName(AudioSystem::Mode m) {
  switch (m) {
    case AudioSystem::Mode::Device: return "device";
    case AudioSystem::Mode::Loopback: return "loopback";
    case AudioSystem::Mode::Silent: return "silent";
  }
  return "?";
}

float clampVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float clampPitch(float p) {
  return std::isfinite(p) ? std::clamp(p, AudioSystem::kMinPitch, AudioSystem::kMaxPitch) : 1.0f;
}

ALenum alFormat(const AudioClip& c) {
  if (c.channels() == 1) return c.bitsPerSample() == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  return c.bitsPerSample() == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// Importance order: lower priority number first, then the most recently started.
bool ranksBefore(const SourceState* a, const SourceState* b) {
  if (a->priority != b->priority) return a->priority < b->priority;
  return a->startSeq > b->startSeq;
}

}  // namespace

AudioSystem::Config AudioSystem::loadConfig(const std::string& path) {
  Config cfg;
  auto text = assets::readText(path);
  if (!text) {
    log::warn("audio settings '", path, "': file not found; using the built-in defaults");
    return cfg;
  }
  if (const std::string err = parseConfig(*text, path, cfg); !err.empty()) {
    log::error(err, "; using the built-in defaults");
    return Config{};
  }
  return cfg;
}

std::string AudioSystem::parseConfig(const std::string& text, const std::string& source, Config& cfg) {
  try {
    const auto j = parseJson(text);
    if (!j.is_object()) throw std::runtime_error("the top level is not an object");
    if (j.contains("voices")) {
      const auto& v = j.at("voices");
      if (!v.is_number_integer() || v.get<double>() < 0 || v.get<double>() > 256)
        throw std::runtime_error("\"voices\" must be a whole number from 0 to 256");
      cfg.voices = v.get<int>();
    }
    if (j.contains("loopbackRate")) {
      const auto& v = j.at("loopbackRate");
      if (!v.is_number_integer() || v.get<double>() < 8000 || v.get<double>() > 192000)
        throw std::runtime_error("\"loopbackRate\" must be a whole number of Hz from 8000 to 192000");
      cfg.loopbackRate = v.get<int>();
    }
    if (j.contains("deviceName")) {
      const auto& v = j.at("deviceName");
      if (!v.is_string()) throw std::runtime_error("\"deviceName\" must be a string");
      cfg.deviceName = v.get<std::string>();
    }
  } catch (const std::exception& e) {
    return "audio settings '" + source + "': " + e.what();
  }
  return "";
}

AudioSystem::AudioSystem(World& world, Config config)
    : world_(world), config_(std::move(config)), be_(std::make_unique<Backend>()) {
  config_.voices = std::clamp(config_.voices, 0, 256);
  auto goSilent = [&](const std::string& why) {
    log::warn("audio: ", why, "; running without sound");
    if (be_->context) alcDestroyContext(be_->context);
    if (be_->device) alcCloseDevice(be_->device);
    be_->context = nullptr;
    be_->device = nullptr;
    mode_ = Mode::Silent;
  };

  if (config_.mode == Mode::Device) {
    LoopbackOnlyStart::started() = true;  // a device run takes the library's normal start
    const char* name = config_.deviceName.empty() ? nullptr : config_.deviceName.c_str();
    be_->device = alcOpenDevice(name);
    if (!be_->device) {
      goSilent(config_.deviceName.empty() ? "no audio device could be opened"
                                          : "audio device '" + config_.deviceName + "' could not be opened");
    } else if (!(be_->context = alcCreateContext(be_->device, nullptr))) {
      goSilent("the audio device refused a context");
    } else {
      mode_ = Mode::Device;
    }
  } else if (config_.mode == Mode::Loopback) {
#ifdef QB_NO_AL_LOOPBACK
    goSilent("the OpenAL library has no loopback device");
#else
    const LoopbackOnlyStart quiet;
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    be_->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") || !openLoopback || !formatSupported ||
        !be_->renderSamples) {
      goSilent("the OpenAL library has no loopback device");
    } else if (!(be_->device = openLoopback(nullptr))) {
      goSilent("the loopback device could not be opened");
    } else if (!formatSupported(be_->device, config_.loopbackRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
      goSilent("the loopback device cannot render " + std::to_string(config_.loopbackRate) + " Hz float stereo");
    } else {
      // Linear output (no limiter, no HRTF) so what is rendered is exactly gain x samples.
      const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                              ALC_STEREO_SOFT,
                              ALC_FORMAT_TYPE_SOFT,
                              ALC_FLOAT_SOFT,
                              ALC_FREQUENCY,
                              config_.loopbackRate,
                              ALC_OUTPUT_LIMITER_SOFT,
                              ALC_FALSE,
                              ALC_HRTF_SOFT,
                              ALC_FALSE,
                              0};
      if (!(be_->context = alcCreateContext(be_->device, attrs))) {
        goSilent("the loopback device refused a context");
      } else {
        mode_ = Mode::Loopback;
        be_->rate = config_.loopbackRate;
      }
    }
#endif
  } else {
    mode_ = Mode::Silent;
  }

  if (be_->context) {
    makeCurrent();
    alGetError();
    // A 2D game: every source sits at the listener, no distance attenuation.
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, master_);
    for (int i = 0; i < config_.voices; ++i) {
      ALuint id = 0;
      alGenSources(1, &id);
      if (alGetError() != AL_NO_ERROR) break;  // the device has no more voices to give
      alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
      voices_.push_back(Voice{id, nullptr, nullptr});
    }
  }
  log::info("audio: ", modeName(mode_), " output, ", voices_.size(), " voices");
}

AudioSystem::~AudioSystem() {
  world_.removeSubsystem(this);
  for (auto& s : sources_) {
    s->voice = -1;
    s->playing = false;
    s->system = nullptr;
  }
  if (be_->context) {
    makeCurrent();
    for (auto& v : voices_) {
      endStream(v);
      alSourceStop(v.al);
      alSourcei(v.al, AL_BUFFER, 0);
      alDeleteSources(1, &v.al);
    }
    for (auto& [id, b] : be_->buffers) alDeleteBuffers(1, &b.id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(be_->context);
  }
  if (be_->device) alcCloseDevice(be_->device);
}

void AudioSystem::makeCurrent() const {
  if (be_->context && alcGetCurrentContext() != be_->context) alcMakeContextCurrent(be_->context);
}

void AudioSystem::setMasterVolume(float volume) {
  master_ = clampVolume(volume);
  if (be_->context) {
    makeCurrent();
    alListenerf(AL_GAIN, master_);
  }
}

int AudioSystem::voicesInUse() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.owner; }));
}

int AudioSystem::playingCount() const {
  return static_cast<int>(
      std::count_if(sources_.begin(), sources_.end(), [](const auto& s) { return s->playing && !s->orphaned; }));
}

void AudioSystem::stopAll() {
  for (auto& s : sources_) stop(*s);
}

int AudioSystem::sampleRate() const { return mode_ == Mode::Loopback ? be_->rate : 0; }

void AudioSystem::renderLoopback(int frames) {
  if (mode_ != Mode::Loopback || frames <= 0) return;
  makeCurrent();
  constexpr int kChunk = 1024;
  be_->scratch.resize(2 * kChunk);
  while (frames > 0) {
    const int n = std::min(frames, kChunk);
    pumpStreams();  // streams refill between chunks, so even a long render never starves them
    be_->renderSamples(be_->device, be_->scratch.data(), n);
    if (config_.captureLoopback)
      be_->captured.insert(be_->captured.end(), be_->scratch.begin(), be_->scratch.begin() + 2 * n);
    frames -= n;
  }
}

std::vector<float> AudioSystem::takeCaptured() { return std::exchange(be_->captured, {}); }

void AudioSystem::attach(const std::shared_ptr<SourceState>& s) {
  if (s->system == this) return;
  s->system = this;
  sources_.push_back(s);
}

unsigned AudioSystem::bufferFor(const std::shared_ptr<const AudioClip>& clip) {
  auto it = be_->buffers.find(clip->id());
  if (it != be_->buffers.end()) return it->second.id;
  makeCurrent();
  alGetError();
  ALuint id = 0;
  alGenBuffers(1, &id);
  if (alGetError() == AL_NO_ERROR) {
    const auto& pcm = clip->pcm();
    alBufferData(id, alFormat(*clip), pcm.bytes.data(), static_cast<ALsizei>(pcm.bytes.size()), pcm.sampleRate);
    if (alGetError() == AL_NO_ERROR) {
      be_->buffers.emplace(clip->id(), Backend::Buffer{clip, id});
      return id;
    }
    alDeleteBuffers(1, &id);
  }
  if (!be_->uploadFailureLogged) {
    log::error("audio: clip '", clip->name(), "' could not be handed to the device; it plays silently");
    be_->uploadFailureLogged = true;
  }
  return 0;
}

void AudioSystem::sweepBuffers() {
  // A clip nobody holds any more cannot be bound to a voice, so its buffer can go.
  for (auto it = be_->buffers.begin(); it != be_->buffers.end();) {
    if (it->second.clip.expired()) {
      alDeleteBuffers(1, &it->second.id);
      it = be_->buffers.erase(it);
    } else {
      ++it;
    }
  }
}

bool AudioSystem::fillStream(Stream& st, const SourceState& s, unsigned buffer) {
  const AudioClip& c = *s.clip;
  const size_t fb = static_cast<size_t>(c.frameBytes());
  const std::uint64_t total = static_cast<std::uint64_t>(c.frameCount());
  st.scratch.resize(static_cast<size_t>(Stream::kFrames) * fb);
  size_t got = 0;  // frames in the buffer so far
  const std::uint64_t start = st.next;
  while (got < static_cast<size_t>(Stream::kFrames) && !st.ended) {
    if (st.next >= total) {
      if (!s.loop) {
        st.ended = true;
        break;
      }
      st.next = 0;
    }
    const size_t want = static_cast<size_t>(std::min<std::uint64_t>(Stream::kFrames - got, total - st.next));
    if (std::fseek(st.file, static_cast<long>(c.dataOffset() + st.next * fb), SEEK_SET) != 0) return false;
    const size_t n = std::fread(st.scratch.data() + got * fb, fb, want, st.file);
    if (n == 0) return false;  // the file shrank under us: end the stream
    got += n;
    st.next += n;
  }
  if (got == 0) return false;
  alBufferData(buffer, alFormat(c), st.scratch.data(), static_cast<ALsizei>(got * fb), c.sampleRate());
  st.starts.push_back(start % std::max<std::uint64_t>(1, total));
  return true;
}

bool AudioSystem::startStream(Voice& v, const SourceState& s, double offset) {
  auto st = std::make_shared<Stream>();
  st->file = std::fopen(s.clip->file().c_str(), "rb");
  if (!st->file) {
    log::error("audio: clip '", s.clip->name(), "' cannot be opened to stream it; it plays silently");
    return false;
  }
  alGetError();
  alGenBuffers(Stream::kBuffers, st->buffers);
  if (alGetError() != AL_NO_ERROR) return false;
  const double frames = offset * s.clip->sampleRate();
  st->next =
      static_cast<std::uint64_t>(std::max(0.0, frames)) % static_cast<std::uint64_t>(std::max(1, s.clip->frameCount()));
  for (ALuint b : st->buffers) {
    if (fillStream(*st, s, b)) alSourceQueueBuffers(v.al, 1, &b);
    else st->idle.push_back(b);
  }
  v.stream = std::move(st);
  return !v.stream->starts.empty();
}

void AudioSystem::endStream(Voice& v) {
  if (!v.stream) return;
  alSourceStop(v.al);
  alSourcei(v.al, AL_BUFFER, 0);  // unqueues everything
  alDeleteBuffers(Stream::kBuffers, v.stream->buffers);
  v.stream.reset();
}

void AudioSystem::pumpStreams() {
  for (auto& v : voices_) {
    if (!v.stream || !v.owner) continue;
    Stream& st = *v.stream;
    ALint done = 0;
    alGetSourcei(v.al, AL_BUFFERS_PROCESSED, &done);
    while (done-- > 0) {
      ALuint b = 0;
      alSourceUnqueueBuffers(v.al, 1, &b);
      if (!st.starts.empty()) st.starts.pop_front();
      if (fillStream(st, *v.owner, b)) alSourceQueueBuffers(v.al, 1, &b);
      else st.idle.push_back(b);
    }
    // Starved (a long stall): carry on from what is queued rather than falling silent.
    ALint state = AL_STOPPED;
    alGetSourcei(v.al, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED && !st.starts.empty() && !paused_) alSourcePlay(v.al);
  }
}

void AudioSystem::bind(SourceState& s, int voice, double offset) {
  makeCurrent();
  Voice& v = voices_[static_cast<size_t>(voice)];
  const ALuint src = v.al;
  alSourceStop(src);
  if (s.clip->streamed()) {
    alSourcei(src, AL_BUFFER, 0);
    alSourcei(src, AL_LOOPING, AL_FALSE);  // the stream loops by reading on from the start
    if (!startStream(v, s, offset)) {
      endStream(v);
      return;
    }
  } else {
    const ALuint buffer = bufferFor(s.clip);
    if (!buffer) return;
    alSourcei(src, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(src, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    alSourcef(src, AL_SEC_OFFSET, static_cast<ALfloat>(offset));
  }
  alSourcef(src, AL_GAIN, clampVolume(s.volume));
  alSourcef(src, AL_PITCH, clampPitch(s.pitch));
  alSourcePlay(src);
  if (paused_) alSourcePause(src);
  voices_[static_cast<size_t>(voice)].owner = &s;
  s.voice = voice;
}

void AudioSystem::release(SourceState& s, bool keepPosition) {
  if (s.voice < 0) return;
  makeCurrent();
  Voice& v = voices_[static_cast<size_t>(s.voice)];
  const ALuint src = v.al;
  if (keepPosition) s.position = position(s);
  alSourceStop(src);
  endStream(v);
  alSourcei(src, AL_BUFFER, 0);
  voices_[static_cast<size_t>(s.voice)].owner = nullptr;
  s.voice = -1;
}

bool AudioSystem::takeUpWaiting(SourceState& s) {
  if (!s.clip && !s.waitingFor.empty()) {
    s.clip = AudioClip::get(s.waitingFor);
    if (s.clip || !AudioClip::pending(s.waitingFor)) s.waitingFor.clear();
  }
  return s.clip != nullptr;
}

void AudioSystem::play(SourceState& s) {
  if (!takeUpWaiting(s)) {
    if (!s.waitingFor.empty() && s.loop) {
      // Music or ambience whose clip is still being prepared: it plays, unheard, until it is there.
      s.playing = true;
      s.position = 0.0;
      s.startSeq = ++seq_;
      return;
    }
    stop(s);  // a clip that did not load was reported when it failed: stay silent
    return;
  }
  s.playing = true;
  s.position = 0.0;
  s.startSeq = ++seq_;
  int voice = s.voice;
  if (voice < 0) {
    for (size_t i = 0; i < voices_.size() && voice < 0; ++i)
      if (!voices_[i].owner) voice = static_cast<int>(i);
  }
  if (voice < 0 && !voices_.empty()) {
    // Every voice is busy: take the least important one unless it outranks this source.
    SourceState* worst = nullptr;
    for (auto& v : voices_)
      if (!worst || ranksBefore(worst, v.owner)) worst = v.owner;
    if (worst && worst->priority >= s.priority) {
      voice = worst->voice;
      release(*worst, true);
    }
  }
  if (voice >= 0) bind(s, voice, 0.0);
}

void AudioSystem::stop(SourceState& s) {
  release(s, false);
  s.playing = false;
  s.position = 0.0;
}

void AudioSystem::applyParams(SourceState& s) {
  if (s.voice < 0) return;
  makeCurrent();
  const ALuint src = voices_[static_cast<size_t>(s.voice)].al;
  alSourcef(src, AL_GAIN, clampVolume(s.volume));
  alSourcef(src, AL_PITCH, clampPitch(s.pitch));
  if (!voices_[static_cast<size_t>(s.voice)].stream) alSourcei(src, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
}

double AudioSystem::position(const SourceState& s) const {
  if (!s.playing) return 0.0;
  if (s.voice < 0) return s.position;
  makeCurrent();
  const Voice& v = voices_[static_cast<size_t>(s.voice)];
  if (v.stream) {
    // Frames into the queue, counted from the clip frame the first queued buffer began at.
    ALint played = 0;
    alGetSourcei(v.al, AL_SAMPLE_OFFSET, &played);
    const std::uint64_t total = static_cast<std::uint64_t>(std::max(1, s.clip->frameCount()));
    const std::uint64_t first = v.stream->starts.empty() ? 0 : v.stream->starts.front();
    return static_cast<double>((first + static_cast<std::uint64_t>(std::max(0, played))) % total) /
           s.clip->sampleRate();
  }
  ALfloat sec = 0.0f;
  alGetSourcef(v.al, AL_SEC_OFFSET, &sec);
  return sec;
}

void AudioSystem::endFrame() {
  const Time& t = world_.time();
  if (t.frameCount == lastFrame_) return;  // once per frame, whoever calls
  lastFrame_ = t.frameCount;
  // In the background the sound pauses with the game. A pause menu keeps it: its buttons
  // click, its music plays.
  const bool pause = world_.pausedFor(World::PauseFocus);
  if (pause != paused_ && be_->context) {
    makeCurrent();
    for (auto& v : voices_)
      if (v.owner) pause ? alSourcePause(v.al) : alSourcePlay(v.al);
  }
  paused_ = pause;
  update(pause ? 0.0 : static_cast<double>(t.unscaledDeltaTime));
}

void AudioSystem::update(double dt) {
  // Sources whose components are gone.
  for (auto& s : sources_)
    if (s->orphaned) release(*s, false);
  std::erase_if(sources_, [](const auto& s) { return s->orphaned; });
  if (paused_) return;

  if (mode_ == Mode::Loopback && dt > 0.0) {
    const double want = dt * be_->rate + renderCarry_;
    const int frames = static_cast<int>(std::floor(want));
    renderCarry_ = want - frames;
    renderLoopback(frames);
  }

  makeCurrent();
  pumpStreams();
  // Loops waiting for their clips look a few times a second (each look asks the page).
  const bool lookForClips = ++waitingChecks_ >= 15;
  if (lookForClips) waitingChecks_ = 0;
  for (auto& sp : sources_) {
    SourceState& s = *sp;
    if (!s.playing) continue;
    if (s.voice >= 0) {
      const Voice& v = voices_[static_cast<size_t>(s.voice)];
      ALint state = AL_STOPPED;
      alGetSourcei(v.al, AL_SOURCE_STATE, &state);
      // Played to the end (a stream: read to its end and every buffer played).
      if (state == AL_STOPPED && (!v.stream || v.stream->starts.empty())) stop(s);
    } else if (!s.clip && !s.waitingFor.empty()) {
      // Taken up here, it gets a voice below and starts from its beginning.
      if (lookForClips && !takeUpWaiting(s) && s.waitingFor.empty()) stop(s);
    } else {
      const double len = s.clip ? s.clip->length() : 0.0;
      s.position += dt * clampPitch(s.pitch);
      if (len <= 0.0) {
        stop(s);
      } else if (s.position >= len) {
        if (s.loop) s.position = std::fmod(s.position, len);
        else stop(s);
      }
    }
  }
  reconcile();
  if (++be_->updatesSinceSweep >= 120) {
    be_->updatesSinceSweep = 0;
    if (be_->context) sweepBuffers();
  }
}

void AudioSystem::reconcile() {
  if (voices_.empty()) return;
  std::vector<SourceState*> playing;
  for (auto& s : sources_)
    if (s->playing && s->clip) playing.push_back(s.get());
  const size_t n = voices_.size();
  if (playing.size() > n) {
    std::nth_element(playing.begin(), playing.begin() + static_cast<std::ptrdiff_t>(n), playing.end(), ranksBefore);
    for (size_t i = n; i < playing.size(); ++i) release(*playing[i], true);
    playing.resize(n);
  }
  size_t freeVoice = 0;
  for (SourceState* s : playing) {
    if (s->voice >= 0) continue;
    while (freeVoice < n && voices_[freeVoice].owner) ++freeVoice;
    if (freeVoice == n) break;
    bind(*s, static_cast<int>(freeVoice), s->position);
  }
}

}  // namespace qb
