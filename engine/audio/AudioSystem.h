#pragma once
// The audio engine module over OpenAL Soft. It owns the device, a pool of hardware voices and
// the uploaded clips; AudioSource components ask it to play.
//
// Sources are logical: any number may play at once. The most important playing sources (lowest
// priority number, then the most recently started) hold the hardware voices; the rest run on
// silently at their own clock and take a voice back, at the right offset, as soon as one frees.
//
//   Windowed:  AudioSystem audio(world, AudioSystem::loadConfig());
//   Headless:  auto cfg = AudioSystem::loadConfig(); cfg.mode = AudioSystem::Mode::Loopback;
//              AudioSystem audio(world, cfg);
//   then       world.addSubsystem(&audio);
// The system belongs to one world and must not outlive it; it leaves the world's list of
// subsystems by itself when destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Subsystem.h"

namespace qb {

class AudioClip;
class AudioSystem;
class World;

namespace audio_detail {
/// What one AudioSource asks of the system. Shared by the component and the system so that
/// either may go first without leaving the other with a dangling pointer.
struct SourceState {
  std::shared_ptr<const AudioClip> clip;
  float volume = 1.0f;  ///< 0 to 1
  float pitch = 1.0f;   ///< playback rate factor, held between kMinPitch and kMaxPitch
  bool loop = false;
  int priority = 128;     ///< 0 most important to 256 least
  bool playing = false;   ///< logically playing (with or without a voice)
  double position = 0.0;  ///< seconds into the clip, as of the last frame (unvoiced sources)
  std::uint64_t startSeq = 0;
  int voice = -1;  ///< index of the hardware voice held, -1 for none
  AudioSystem* system = nullptr;
  bool orphaned = false;  ///< the component is gone; the system drops it at the end of the frame
  /// The WAV path of a clip still being prepared (AudioClip::pending); taken up once it is there.
  std::string waitingFor;
};
}  // namespace audio_detail

/// Where the sound goes.
enum class AudioMode {
  Device,    ///< the machine's audio output
  Loopback,  ///< renders into memory in step with the game clock (headless runs, tests)
  Silent,    ///< no output; sources still keep time (no device could be opened)
};

/// How the audio system is set up (the tuning file assets/settings/audio.json fills it).
struct AudioConfig {
  AudioMode mode = AudioMode::Device;
  /// Hardware voices to pool (fewer when the device offers fewer).
  int voices = 32;
  /// Output rate of the loopback device, Hz.
  int loopbackRate = 44100;
  /// Loopback only: keep what was rendered for takeCaptured (tests).
  bool captureLoopback = false;
  /// Output device to open; "" for the default one.
  std::string deviceName;
};

class AudioSystem : public Subsystem {
 public:
  using Mode = AudioMode;
  using Config = AudioConfig;

  /// Lowest and highest pitch a source plays at (0 would never end).
  static constexpr float kMinPitch = 0.01f;
  static constexpr float kMaxPitch = 10.0f;

  /// Reads the tuning file (voices, loopbackRate, deviceName); missing keys keep their defaults,
  /// a bad file is reported (naming it) and the defaults are used.
  static Config loadConfig(const std::string& path = "settings/audio.json");
  /// Reads the tuning file's text into `out`; returns the problem ("" when sound), naming `source`.
  static std::string parseConfig(const std::string& text, const std::string& source, Config& out);

  /// Opens the output. When the device cannot be opened the system runs Silent and says so in
  /// one warning. `world` is the world this module serves (its clock drives playback and its
  /// pause for losing focus pauses the sound); it must outlive the system.
  AudioSystem(World& world, Config config = {});
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// The mode actually running (Silent when the asked-for output failed).
  Mode mode() const { return mode_; }
  /// Volume applied on top of every source, 0 to 1.
  void setMasterVolume(float volume);
  float masterVolume() const { return master_; }
  /// Hardware voices in the pool.
  int voiceCount() const { return static_cast<int>(voices_.size()); }
  /// Voices currently held by a playing source.
  int voicesInUse() const;
  /// Sources that are playing, with or without a voice.
  int playingCount() const;
  /// Stops every source.
  void stopAll();

  /// Loopback: output rate in Hz (0 in the other modes).
  int sampleRate() const;
  /// Loopback: renders `frames` frames of output now (the frame loop does this by itself).
  void renderLoopback(int frames);
  /// Loopback with capture: the stereo frames rendered since the last call, interleaved
  /// left/right, full scale 1.
  std::vector<float> takeCaptured();

  // Frame hooks.
  void endFrame() override;

  // Used by AudioSource.
  /// Registers a source's state with this system (once).
  void attach(const std::shared_ptr<audio_detail::SourceState>& s);
  void play(audio_detail::SourceState& s);
  void stop(audio_detail::SourceState& s);
  /// Pushes volume, pitch and loop of a source to its voice.
  void applyParams(audio_detail::SourceState& s);
  /// Seconds into the clip of a playing source.
  double position(const audio_detail::SourceState& s) const;

 private:
  struct Backend;
  struct Stream;
  struct Voice {
    unsigned al = 0;
    audio_detail::SourceState* owner = nullptr;
    std::shared_ptr<Stream> stream;  ///< a streamed clip's file and queued buffers
  };
  void makeCurrent() const;
  void update(double dt);
  void reconcile();
  void bind(audio_detail::SourceState& s, int voice, double offset);
  void release(audio_detail::SourceState& s, bool keepPosition);
  bool takeUpWaiting(audio_detail::SourceState& s);
  unsigned bufferFor(const std::shared_ptr<const AudioClip>& clip);
  bool startStream(Voice& v, const audio_detail::SourceState& s, double offset);
  void endStream(Voice& v);
  bool fillStream(Stream& st, const audio_detail::SourceState& s, unsigned buffer);
  void pumpStreams();
  void sweepBuffers();

  World& world_;
  Config config_;
  Mode mode_ = Mode::Silent;
  std::unique_ptr<Backend> be_;
  std::vector<Voice> voices_;
  std::vector<std::shared_ptr<audio_detail::SourceState>> sources_;
  std::uint64_t seq_ = 0;
  float master_ = 1.0f;
  bool paused_ = false;
  double renderCarry_ = 0.0;
  long long lastFrame_ = -1;
  int waitingChecks_ = 0;  ///< updates since sources waiting for their clips last looked
};

}  // namespace qb
