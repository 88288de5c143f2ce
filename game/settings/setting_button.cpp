/*
 * Opens and closes the settings screen, and saves the settings on closing. Opening shows the
 * objects and plays one transition; closing plays another, gathers values from the controls and
 * the GameManager, writes them to the save record and the preference store, and has Disable() hide
 * the screen a second later. closing_ stays set from the start of closing until that hide or a
 * reopening.
 */
#include "game/settings/setting_button.h"

#include <cmath>

#include "engine/anim/SequencePlayer.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/platform/AppSettings.h"
#include "engine/platform/Haptics.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiToggle.h"
#include "game/effects/Rumble.h"
#include "game/hud/UI_Inventory.h"
#include "game/settings/AudioManager.h"
#include "game/settings/GameManager.h"
#include "game/settings/SaveData.h"
#include "game/settings/setting.h"

namespace game {

namespace {
constexpr int kClick = -1;
void click() {
  if (AudioManager* a = AudioManager::instance.get()) a->PlayID(kClick);
}
// Callers pass the value just loaded as the fallback, so a missing slider leaves its setting as
// stored.
float valueOr(const qb::Handle<qb::UiSlider>& s, float fallback) { return s ? s->value() : fallback; }
// Every preference write replaces the store's file at once (tens of milliseconds on a slow
// disk), so a key that already reads as the value (an absent key reads as its default) is left.
void storeIfChanged(const char* key, int value, int absent) {
  // A shake strength of 1.0 arrives as 100 and matches an absent key, so nothing is written; 0.5
  // arrives as 50 and is stored.
  if (prefkeys::getOr(key, absent) != value) prefkeys::set(key, value);
}
}  // namespace

// A missing index or an empty handle skips only the animation; opening and closing go on.
void setting_button::playTransition(size_t index) {
  if (index < playableDirectors.size())
    if (qb::SequencePlayer* p = playableDirectors[index].get()) p->play();
}

void setting_button::showScreen(bool on) {
  if (qb::GameObject* g = silder.get()) g->setActive(on);
  if (qb::GameObject* g = settingUI.get()) g->setActive(on);
}

// Still true in the second between BackToTheGame() and Disable(), because the object stays active
// while the screen closes.
bool setting_button::isOpen() const {
  const qb::GameObject* g = settingUI.get();
  return g && g->activeSelf();
}

void setting_button::HitButtonToTransiton() {
  // A hide still pending from a quick close would shut the screen just opened.
  cancelInvoke("Disable");
  // Disable() would have cleared this flag, but it has just been cancelled.
  closing_ = false;
  showScreen(true);
  playTransition(1);
  click();
}

void setting_button::BackToTheGame() {
  closing_ = true;
  playTransition(0);
  // SaveState replaces the whole record, so the current one is loaded first and only the settings
  // in it are changed.
  MyPlayerData data = SaveData::LoadState();
  data.is60FPS = GameManager::is60FPS;
  data.isFPSdebug = GameManager::isFPSdebug;
  setting* s = setting::instance.get();
  if (s) {
    data.MusVol = valueOr(s->mus, data.MusVol);
    data.AmVol = valueOr(s->am, data.AmVol);
    data.EffVol = valueOr(s->eff, data.EffVol);
    data.QualSet = valueOr(s->qual, data.QualSet);
  }
  // Follows the slider read, so it applies the new scale, or the stored one when there is no
  // slider.
  qb::AppSettings::get().resolutionScale = data.QualSet;
  if (s && s->JumpButton) data.isJumpButton = s->JumpButton->isOn();
  if (UI_Inventory* inv = UI_Inventory::instance.get()) inv->SetJumpButton(data.isJumpButton);
  SaveData::SaveState(data);

  // The comfort and display settings are kept as preference keys of their own.
  storeIfChanged(prefkeys::kShakeStrength, static_cast<int>(std::lround(GameManager::shakeStrength * 100.0f)),
                 prefkeys::kShakeStrengthAbsent);
  storeIfChanged(prefkeys::kFewerFlashes, GameManager::fewerFlashes ? 1 : 0, 0);
  storeIfChanged(prefkeys::kFullscreen, GameManager::fullscreen ? 1 : 0, prefkeys::kFullscreenAbsent);
  storeIfChanged(prefkeys::kWholeScaling, GameManager::wholeNumberScaling ? 1 : 0, prefkeys::kWholeScalingAbsent);
  rumble::storeSetting(qb::Haptics::get().enabled());

  click();
  // The delay keeps the screen active while the closing transition plays. The name must match the
  // one HitButtonToTransiton() cancels.
  invoke("Disable", 1.0f);
}

void setting_button::Disable() {
  closing_ = false;
  showScreen(false);
}

void setting_button::registerClass(qb::ComponentRegistry& registry) {
  registry.add<setting_button>("setting_button")
      .field("playableDirectors", &setting_button::playableDirectors)
      .field("silder", &setting_button::silder)
      .field("settingUI", &setting_button::settingUI)
      .op("HitButtonToTransiton", &setting_button::HitButtonToTransiton)
      .op("BackToTheGame", &setting_button::BackToTheGame)
      .op("Disable", &setting_button::Disable);
}

}  // namespace game
