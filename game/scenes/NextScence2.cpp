/*
 * Handles the menu's scene change and its two transitions, each with a click sound. Entry 0 of the
 * paired lists is the way in and entry 1 the way back; playEntry starts either after checking both
 * lists. The transitions load no scene themselves: that is left to ChangeScene2.
 */
#include "game/scenes/NextScence2.h"

#include "engine/anim/SequencePlayer.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/settings/AudioManager.h"
#include "game/settings/GameManager.h"
#include "game/settings/SaveData.h"

namespace game {

namespace {
void click() {
  if (AudioManager::instance) AudioManager::instance->PlayID(-1);
}
}  // namespace

void NextScence2::ChangeScene2() {
  click();
  // The save is read at the moment of the change, so a tutorial passed since the menu opened
  // counts.
  world().loadScene(SaveData::LoadState().passTutorial() ? kHubScene : kFirstVisitScene);
}

void NextScence2::playEntry(size_t i) {
  // The scene provides both entries; a missing one is a data fault, named once in the log.
  if (i >= playableDirectors.size() || i >= timelineAssets.size() || !playableDirectors[i] || !timelineAssets[i]) {
    qb::log::error("NextScence2 on '", gameObject().name(), "': no transition ", i,
                   " (playableDirectors and timelineAssets)");
    return;
  }
  // The same index picks the player and its sequence, so both lists must keep the same order.
  playableDirectors[i]->play(timelineAssets[i].sequence);
}

void NextScence2::HitButtonToTransiton() {
  playEntry(0);
  // Sounds even when the entry is missing, since playEntry logs and returns.
  click();
}

void NextScence2::BackToMenu() {
  // The whole save is loaded and written back, so only the two frame-rate choices change in it.
  MyPlayerData data = SaveData::LoadState();
  data.is60FPS = GameManager::is60FPS;
  data.isFPSdebug = GameManager::isFPSdebug;
  SaveData::SaveState(data);
  click();
  playEntry(1);
}

void NextScence2::registerClass(qb::ComponentRegistry& r) {
  r.add<NextScence2>("NextScence2")
      .field("playableDirectors", &NextScence2::playableDirectors)
      .field("timelineAssets", &NextScence2::timelineAssets)
      .op("ChangeScene2", &NextScence2::ChangeScene2)
      .op("HitButtonToTransiton", &NextScence2::HitButtonToTransiton)
      .op("BackToMenu", &NextScence2::BackToMenu);
}

}  // namespace game
