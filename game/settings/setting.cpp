/*
 * Fills the settings controls from the stored values and keeps the percentage read-outs in step
 * with the sliders. awake() hooks a listener to each slider; start() then puts the save record and
 * the GameManager's values into the controls, so the listeners are in place when those values
 * arrive. The save record is only read here.
 */
#include "game/settings/setting.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/platform/AppSettings.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiToggle.h"
#include "game/effects/Rumble.h"
#include "game/settings/GameManager.h"
#include "game/settings/SaveData.h"

namespace game {

namespace {
// Any other platform name counts as a desktop and keeps the desktop rows visible.
bool onPhone() {
  const std::string p = qb::AppSettings::platform();
  return p == "Android" || p == "iOS";
}
}  // namespace

void setting::awake() {
  instance.set(this);
  // The read-outs follow their sliders, whoever moves them.
  const qb::Handle<qb::UiSlider>* sliders[] = {&mus, &am, &eff, &qual, &shake};
  // The index is the slider's place in this array and also its read-out's place in valueTexts, so
  // the two orders must match.
  for (size_t i = 0; i < 5; ++i)
    if (qb::UiSlider* s = sliders[i]->get()) {
      s->addListener([this, i](float v) { showValue(i, v); });
      // Writes the first text directly, so the read-out is filled before any change is reported.
      showValue(i, s->value());
    }
}

// Rounds rather than cuts: 0.996 gives 99.6 and shows as "100%". A slider without a read-out, or
// with an empty handle in the list, is passed over.
void setting::showValue(size_t index, float value) const {
  if (index >= valueTexts.size()) return;
  qb::UiText* t = valueTexts[index].get();
  if (!t) return;
  // Volumes and shake as 0 to 100 %, the quality as the share of the full resolution.
  t->setText(std::to_string(static_cast<int>(std::lround(value * 100.0f))) + "%");
}

void setting::start() {
  const MyPlayerData data = SaveData::LoadState();
  // Each handle is tested on its own, so a scene can leave out one control and the rest are still
  // filled.
  if (qb::UiToggle* t = fps60Button.get()) t->setIsOn(data.is60FPS);
  if (qb::UiToggle* t = showFPSButton.get()) t->setIsOn(data.isFPSdebug);
  if (qb::UiToggle* t = JumpButton.get()) t->setIsOn(data.isJumpButton);
  if (qb::UiSlider* s = mus.get()) s->setValue(data.MusVol);
  if (qb::UiSlider* s = am.get()) s->setValue(data.AmVol);
  if (qb::UiSlider* s = eff.get()) s->setValue(data.EffVol);
  if (qb::UiSlider* s = qual.get()) s->setValue(data.QualSet);

  // The comfort and display settings come from their preference keys (GameManager read them).
  if (qb::UiSlider* s = shake.get()) s->setValue(GameManager::shakeStrength);
  if (qb::UiToggle* t = fewerFlashes.get()) t->setIsOn(GameManager::fewerFlashes);
  if (qb::UiToggle* t = fullscreen.get()) t->setIsOn(GameManager::fullscreen);
  if (qb::UiToggle* t = wholeScaling.get()) t->setIsOn(GameManager::wholeNumberScaling);
  if (qb::UiToggle* t = vibration.get()) t->setIsOn(rumble::settingOn());
  // The toggles above are set on phones too; only the object holding the desktop rows is switched
  // off.
  if (qb::GameObject* d = desktopSettings.get()) d->setActive(!onPhone());
}

void setting::registerClass(qb::ComponentRegistry& registry) {
  registry.add<setting>("setting")
      .field("fps60Button", &setting::fps60Button)
      .field("showFPSButton", &setting::showFPSButton)
      .field("JumpButton", &setting::JumpButton)
      .field("mus", &setting::mus)
      .field("am", &setting::am)
      .field("eff", &setting::eff)
      .field("qual", &setting::qual)
      .field("shake", &setting::shake)
      .field("fewerFlashes", &setting::fewerFlashes)
      .field("vibration", &setting::vibration)
      .field("fullscreen", &setting::fullscreen)
      .field("wholeScaling", &setting::wholeScaling)
      .field("desktopSettings", &setting::desktopSettings)
      .field("valueTexts", &setting::valueTexts);
}

}  // namespace game
