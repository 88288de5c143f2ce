/*
 * Decides from the save's tutorial flag, once at start, whether the arrival plays or the whale and
 * this object are removed.
 */
#include "game/scenes/FirstTimeOnPeaLand.h"

#include "engine/anim/SequencePlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SaveData.h"

namespace game {

void FirstTimeOnPeaLand::start() {
  MyPlayerData data = SaveData::LoadState();
  if (data.passTutorial()) {
    // The whale is a separate object, so it is destroyed on its own, and may already be absent.
    if (qb::GameObject* w = whale.get()) world().destroy(w);
    world().destroy(&gameObject());
    return;
  }
  // The arrival's sound, played by a marker of the sequence, follows the effects volume.
  if (auto* a = gameObject().getComponent<qb::AudioSource>()) followEffectsVolume(*a);
  // The flag is set even when no sequence is assigned, so the arrival counts as seen either way.
  if (qb::SequencePlayer* p = playableDirectors.get()) p->play();
  data.passTutorial(true);
  SaveData::SaveState(data);
}

void FirstTimeOnPeaLand::registerClass(qb::ComponentRegistry& registry) {
  registry.add<FirstTimeOnPeaLand>("FirstTimeOnPeaLand")
      .field("playableDirectors", &FirstTimeOnPeaLand::playableDirectors)
      .field("whale", &FirstTimeOnPeaLand::whale);
}

}  // namespace game
