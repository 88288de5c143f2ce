#include "game/settings/AudioManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "game/settings/SaveData.h"
#include "game/settings/SceneMusic.h"

namespace game {

SoundGroup soundGroup(int id) {
  if (id >= 0 && id <= 8) return SoundGroup::Am;
  if ((id >= 9 && id <= 17) || (id >= kFirstDeepMusic && id <= kLastDeepMusic)) return SoundGroup::Mus;
  if ((id >= 19 && id <= kLastEffect) || id == -1) return SoundGroup::Eff;
  return SoundGroup::None;
}

void AudioManager::awake() {
  if (instance && instance.get() != this) {
    // One table per scene: a second one takes itself away before making any source.
    world().destroy(&gameObject());
    return;
  }
  instance.set(this);
  for (Sound& s : sounds) {
    auto& src = gameObject().addComponent<qb::AudioSource>();
    // A clip not there yet (still being prepared) is asked for by its path, so it plays once it is.
    if (s.clip.clip || s.clip.path.empty()) src.setClip(s.clip.clip);
    else src.setClip(s.clip.path);
    src.setVolume(s.volume);
    src.setPitch(s.pitch);
    src.setLoop(s.loop);
    s.source = qb::Handle<qb::AudioSource>(&src);
  }
}

// The result points into sounds, so it must not be kept across a change to that vector.
Sound* AudioManager::entry(int id) {
  for (Sound& s : sounds)
    if (s.id == id) return &s;
  return nullptr;
}

qb::AudioSource* AudioManager::GetSource(int id) {
  Sound* s = entry(id);
  return s ? s->source.get() : nullptr;
}

void AudioManager::PlayID(int id) {
  Sound* s = entry(id);
  if (!s) return;
  qb::log::debug(s->name);
  qb::AudioSource* src = s->source.get();
  if (!src) return;
  ++plays_[id];
  // An enemy's death sounds a little different every time; the pitch is a look, not play.
  if (id == 19) src->setPitch(world().cosmeticRandom().range(0.8f, 1.2f));
  // No copy of the record is kept: the stored volumes are read afresh at every play.
  const MyPlayerData data = SaveData::LoadState();
  switch (soundGroup(id)) {
    case SoundGroup::Am: src->setVolume(data.AmVol); break;
    case SoundGroup::Mus: src->setVolume(data.MusVol); break;
    case SoundGroup::Eff: src->setVolume(data.EffVol); break;
    case SoundGroup::None: break;
  }
  src->play();
}

// Walks the whole table instead of using entry, so entries that share an identifier all change,
// though PlayID reaches just the first.
void AudioManager::setGroupVolume(SoundGroup group, float vol) {
  for (Sound& s : sounds)
    if (soundGroup(s.id) == group)
      if (qb::AudioSource* src = s.source.get()) src->setVolume(vol);
}

void AudioManager::SetVolAm(float vol) { setGroupVolume(SoundGroup::Am, vol); }
void AudioManager::SetVolMus(float vol) { setGroupVolume(SoundGroup::Mus, vol); }
void AudioManager::SetVolEff(float vol) { setGroupVolume(SoundGroup::Eff, vol); }

void AudioManager::StopAllSound() {
  for (Sound& s : sounds)
    if (qb::AudioSource* src = s.source.get()) src->stop();
}

int AudioManager::playCount(int id) const {
  auto it = plays_.find(id);
  return it == plays_.end() ? 0 : it->second;
}

void AudioManager::play(int id) {
  if (AudioManager* am = instance.get()) am->PlayID(id);
}

void AudioManager::playAtPitch(int id, float pitch) {
  AudioManager* am = instance.get();
  if (!am) return;
  if (qb::AudioSource* src = am->GetSource(id)) src->setPitch(pitch);
  am->PlayID(id);
}

// Copies the volume once; a later change of the setting reaches this source only when the function
// is called again.
void followEffectsVolume(qb::AudioSource& source) { source.setVolume(SaveData::LoadState().EffVol); }

void AudioManager::registerClass(qb::ComponentRegistry& registry) {
  registry.add<AudioManager>("AudioManager")
      .field("sounds", &AudioManager::sounds)
      .op("PlayID", &AudioManager::PlayID)
      .op("SetVolAm", &AudioManager::SetVolAm)
      .op("SetVolMus", &AudioManager::SetVolMus)
      .op("SetVolEff", &AudioManager::SetVolEff)
      .op("StopAllSound", &AudioManager::StopAllSound);
}

}  // namespace game
