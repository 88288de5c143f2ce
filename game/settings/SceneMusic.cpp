/*
 * Plays a scene's music after an opening sting, timed by one countdown. start() settles the track
 * and sets the wait, update() runs it down by frame time, and playTrack() begins the track when it
 * ends. The static sting() and resume() reach the live component through `instance`.
 */
#include "game/settings/SceneMusic.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SaveData.h"
#include "game/settings/SoundIds.h"

namespace game {

int SceneMusic::trackForStage(int stage) {
  if (stage <= 2) return sound::MusicStages12;
  if (stage <= 4) return sound::MusicStages34;
  if (stage <= 6) return sound::MusicStages56;
  return sound::MusicStage7;
}

void SceneMusic::awake() { instance.set(this); }

void SceneMusic::start() {
  // With byStage false and track 0 the scene stays silent, the gate's sting included.
  chosen_ = byStage ? trackForStage(prefkeys::get(prefkeys::kStage)) : track;
  if (chosen_ == 0) return;
  // Every stage and the boss hall are reached through a gate: they open on its sting.
  AudioManager::play(sound::StingGate);
  waitLeft_ = stingSeconds;
  if (waitLeft_ <= 0.0f) playTrack();
}

void SceneMusic::update() {
  // Zero also means the track has already started, so it is not played again every frame.
  if (waitLeft_ <= 0.0f) return;
  waitLeft_ -= world().time().deltaTime;  // 0 while paused: the sting's wait holds too
  if (waitLeft_ <= 0.0f) playTrack();
}

void SceneMusic::playTrack() {
  waitLeft_ = 0.0f;
  if (chosen_ != 0) AudioManager::play(chosen_);
}

void SceneMusic::sting(int id) {
  if (SceneMusic* m = instance.get()) {
    // Without this, a sting during the opening wait would soon have the track start over it.
    m->waitLeft_ = 0.0f;
    if (AudioManager* am = AudioManager::instance.get())
      if (qb::AudioSource* src = m->chosen_ ? am->GetSource(m->chosen_) : nullptr) src->stop();
  }
  AudioManager::play(id);
}

void SceneMusic::resume() {
  if (SceneMusic* m = instance.get()) m->playTrack();
}

void SceneMusic::registerClass(qb::ComponentRegistry& r) {
  r.add<SceneMusic>("SceneMusic")
      .field("byStage", &SceneMusic::byStage)
      .field("track", &SceneMusic::track)
      .field("stingSeconds", &SceneMusic::stingSeconds);
}

}  // namespace game
