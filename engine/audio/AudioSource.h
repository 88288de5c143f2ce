#pragma once
// A playback channel on a scene object: one clip at a time, with volume, pitch and looping.
// Playing again while it plays starts the clip over. Any number of sources may play at once;
// the AudioSystem decides which of them hold hardware voices.
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"

namespace qb {

class ComponentRegistry;

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  /// The clip played (null: the source is silent).
  const std::shared_ptr<const AudioClip>& clip() const { return state_->clip; }
  /// Sets the clip; a source playing another clip stops.
  void setClip(std::shared_ptr<const AudioClip> clip);
  /// Loads a clip by WAV path (cached); a file that does not load is logged once and leaves the
  /// source silent.
  void setClip(const std::string& path);
  /// Volume, 0 to 1 (values outside are held at the ends); applies at once while playing.
  float volume() const { return state_->volume; }
  void setVolume(float v);
  /// Playback rate factor (1 normal, 2 twice as fast and an octave up); applies at once.
  float pitch() const { return state_->pitch; }
  void setPitch(float p);
  /// Whether the clip repeats.
  bool loop() const { return state_->loop; }
  void setLoop(bool on);
  /// 0 (most important) to 256: who keeps a hardware voice when more sources play than there
  /// are voices.
  int priority() const { return state_->priority; }
  void setPriority(int p);

  /// Plays the clip from the start (restarting it if it plays).
  void play();
  /// Stops playback.
  void stop();
  /// Playing, whether heard or waiting for a voice; false once a non-looping clip has ended.
  bool isPlaying() const { return state_->playing; }
  /// Seconds into the clip while playing, else 0.
  double time() const;

  /// Registers the class, its fields (clip, volume, pitch, loop, playOnAwake, priority) and the
  /// operations "playSound" and "stopSound" (for clip events, markers and buttons).
  static void registerClass(ComponentRegistry& registry);

  void awake() override;
  /// A source with playOnAwake starts whenever it becomes active.
  void onEnable() override;
  /// Deactivation and removal stop the sound.
  void onDisable() override;

 private:
  AudioSystem* system();
  std::shared_ptr<audio_detail::SourceState> state_;
  // Data-facing mirrors of the state, read by the registry's field setters.
  AudioClipRef clipField_;
  float volumeField_ = 1.0f;
  float pitchField_ = 1.0f;
  bool loopField_ = false;
  int priorityField_ = 128;
  bool playOnAwake_ = false;
  bool pulled_ = false;
  void pullFields();
};

}  // namespace qb
