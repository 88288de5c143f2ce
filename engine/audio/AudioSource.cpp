/*
 * Gives scene objects a sound channel whose live state is shared with the AudioSystem. Loaded data
 * fills the mirror fields, pullFields() copies them into the state, and the setters then write
 * both. The state joins the system at the first play(); until then the setters only store values
 * and stop() only clears a flag.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace qb {

AudioSource::AudioSource() : state_(std::make_shared<audio_detail::SourceState>()) {}

AudioSource::~AudioSource() {
  // The system may already be gone, or may outlive us: it drops orphaned states itself.
  state_->orphaned = true;
  // The system's own reference keeps the state alive until its next update frees the voice, which
  // points to it.
  state_->playing = false;
}

void AudioSource::registerClass(ComponentRegistry& registry) {
  registry.add<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clipField_)
      .field("volume", &AudioSource::volumeField_)
      .field("pitch", &AudioSource::pitchField_)
      .field("loop", &AudioSource::loopField_)
      .field("priority", &AudioSource::priorityField_)
      .field("playOnAwake", &AudioSource::playOnAwake_)
      .op("playSound", &AudioSource::play)
      .op("stopSound", &AudioSource::stop);
}

void AudioSource::pullFields() {
  // Data sets the fields before the creation call; from then on the setters rule.
  state_->clip = clipField_.clip;
  // The clip is still being prepared: the path is kept so that the system can look for it again.
  if (!clipField_.clip && AudioClip::pending(clipField_.path)) state_->waitingFor = clipField_.path;
  state_->volume = volumeField_;
  state_->pitch = pitchField_;
  state_->loop = loopField_;
  // Held to 0 to 256, so -5 becomes 0 and 300 becomes 256.
  state_->priority = priorityField_ < 0 ? 0 : (priorityField_ > 256 ? 256 : priorityField_);
  pulled_ = true;
}

AudioSystem* AudioSource::system() {
  AudioSystem* sys = world().subsystem<AudioSystem>();
  if (!sys) {
    static bool warned = false;
    if (!warned) {
      warned = true;
      log::warn("audio: the world has no AudioSystem; sound sources stay silent");
    }
    return nullptr;
  }
  // Does nothing if the state is already attached to this system.
  sys->attach(state_);
  return sys;
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> clip) {
  if (clip == state_->clip) {
    if (!clip) state_->waitingFor.clear();
    return;
  }
  // Stops before the swap: the voice would otherwise go on with the old clip, whose buffer may be
  // swept once nobody holds it.
  if (state_->playing) stop();
  clipField_.clip = clip;
  clipField_.path = clip ? clip->name() : std::string();
  state_->clip = std::move(clip);
  state_->waitingFor.clear();
}

void AudioSource::setClip(const std::string& path) {
  auto clip = path.empty() ? nullptr : AudioClip::get(path);
  const bool waiting = !clip && AudioClip::pending(path);
  // This clears any earlier wait, so the new path has to be stored after it.
  setClip(std::move(clip));
  if (!waiting) return;
  clipField_.path = path;
  state_->waitingFor = path;
}

void AudioSource::setVolume(float v) {
  // Both are written because awake() copies the mirrors over the state again.
  state_->volume = volumeField_ = v;
  if (state_->system) state_->system->applyParams(*state_);
}

void AudioSource::setPitch(float p) {
  state_->pitch = pitchField_ = p;
  if (state_->system) state_->system->applyParams(*state_);
}

void AudioSource::setLoop(bool on) {
  state_->loop = loopField_ = on;
  if (state_->system) state_->system->applyParams(*state_);
}

// Not a voice parameter, so nothing is applied now; it counts the next time voices are shared out.
void AudioSource::setPriority(int p) { state_->priority = priorityField_ = p < 0 ? 0 : (p > 256 ? 256 : p); }

void AudioSource::play() {
  // An operation may start the sound before awake() has run.
  if (!pulled_) pullFields();
  if (AudioSystem* sys = system()) sys->play(*state_);
}

void AudioSource::stop() {
  if (state_->system) state_->system->stop(*state_);
  else state_->playing = false;
}

double AudioSource::time() const { return state_->system ? state_->system->position(*state_) : 0.0; }

void AudioSource::awake() { pullFields(); }

void AudioSource::onEnable() {
  if (playOnAwake_) play();
}

void AudioSource::onDisable() { stop(); }

}  // namespace qb
