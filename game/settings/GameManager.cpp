/*
 * Loads the saved record and preference keys when the object awakes, and pushes them into the app
 * settings, camera shake, rumble and render system. The setters then change the same targets live
 * and update the shared static flags, but write nothing to the save or the preferences themselves.
 * A routine begun in start() samples the frame rate that onGui() draws.
 */
#include "game/settings/GameManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/platform/AppSettings.h"
#include "engine/platform/Haptics.h"
#include "engine/render/CameraShake.h"
#include "game/effects/Rumble.h"
#include "game/settings/SaveData.h"

namespace game {

namespace {
// Clamps before rounding, so the result is always 0 to 100: 0.456 gives 46, 1.7 gives 100.
int percent(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 100.0f)); }
}  // namespace

void GameManager::awake() {
  if (!instance) {
    instance.set(this);
  } else {
    world().destroy(&gameObject());
  }
  gameObject().dontDestroyOnLoad();
  // Every GameManager applies the stored settings, the duplicate too: loading a scene that
  // holds one re-applies the frame rate and scaling.
  applyStored();
}

void GameManager::applyStored() {
  const MyPlayerData data = SaveData::LoadState();
  qb::AppSettings& app = qb::AppSettings::get();
  app.vSync = true;
  app.targetFrameRate = data.is60FPS ? 60 : 30;
  showfps = data.isFPSdebug;
  app.resolutionScale = data.QualSet;
  // The flags follow the record too, so a scene without the settings screen never writes a
  // choice back that the player did not make.
  is60FPS = data.is60FPS;
  isFPSdebug = data.isFPSdebug;
  isJumpButton = data.isJumpButton;

  // Stored as a whole percentage, so it is clamped as an integer and then divided: 70 becomes 0.7,
  // and a stray 250 becomes 1.0.
  shakeStrength =
      std::clamp(prefkeys::getOr(prefkeys::kShakeStrength, prefkeys::kShakeStrengthAbsent), 0, 100) / 100.0f;
  qb::CameraShake::strength = shakeStrength;
  fewerFlashes = prefkeys::getOr(prefkeys::kFewerFlashes, 0) != 0;
  fullscreen = prefkeys::getOr(prefkeys::kFullscreen, prefkeys::kFullscreenAbsent) != 0;
  wholeNumberScaling = prefkeys::getOr(prefkeys::kWholeScaling, prefkeys::kWholeScalingAbsent) != 0;
  rumble::applySetting();
  // Without a render system the flags above are still set; only the window is left alone.
  if (qb::RenderSystem* r = world().subsystem<qb::RenderSystem>()) {
    if (r->fullscreen() != fullscreen) r->setFullscreen(fullscreen);
    r->setIntegerScaling(wholeNumberScaling);
  }
}

void GameManager::start() {
  fpsRect = qb::ScreenRect{100, 100, 400, 100};
  style = qb::GuiStyle{};
  startRoutine(RecalculaterFPS());
}

qb::Routine GameManager::RecalculaterFPS() {
  for (;;) {
    // One frame's rate, not an average. A frame of no length (the very first) keeps the last.
    const float dt = world().time().unscaledDeltaTime;
    // The cast truncates, so a frame of 0.0167 s (59.88 per second) shows as 59.
    if (dt > 0.0f) fps = static_cast<int>(1.0f / dt);
    co_await qb::wait(1.0f);
  }
}

void GameManager::onGui() {
  if (showfps) qb::gui::label(fpsRect, "FPS: " + std::to_string(fps), style);
}

void GameManager::EnableFrameRate60(bool FR) {
  qb::AppSettings::get().targetFrameRate = FR ? 60 : 30;
  is60FPS = FR;
}

void GameManager::EnableShowFPS(bool showfps1) {
  // Two flags: the static one holds the choice for other code to read, while the member is what
  // onGui() tests.
  isFPSdebug = showfps1;
  showfps = showfps1;
}

void GameManager::setJumpButton(bool i) { isJumpButton = i; }

void GameManager::SetShakeStrength(float strength) {
  // Rounded to a whole percent so that the live strength is one the stored integer key can
  // reproduce: 0.456 becomes 0.46.
  shakeStrength = percent(strength) / 100.0f;
  qb::CameraShake::strength = shakeStrength;
}

void GameManager::EnableFewerFlashes(bool on) { fewerFlashes = on; }
// Unlike its neighbours this keeps no flag here; the on/off state is handed to Haptics.
void GameManager::EnableVibration(bool on) { qb::Haptics::get().setEnabled(on); }

void GameManager::EnableFullscreen(bool on) {
  fullscreen = on;
  if (qb::RenderSystem* r = world().subsystem<qb::RenderSystem>()) r->setFullscreen(on);
}

void GameManager::EnableWholeNumberScaling(bool on) {
  wholeNumberScaling = on;
  if (qb::RenderSystem* r = world().subsystem<qb::RenderSystem>()) r->setIntegerScaling(on);
}

float GameManager::limitFlash(float intensity) {
  if (!fewerFlashes) return intensity;
  // Static, so it may run with no live GameManager; the fallback equals the default of flashCap.
  // With a cap of 2.5, a flash of 20 comes out as 2.5 and one of 1 stays 1.
  const float cap = instance ? instance->flashCap : 2.5f;
  return std::min(intensity, cap);
}

void GameManager::registerClass(qb::ComponentRegistry& registry) {
  registry.add<GameManager>("GameManager")
      .field("flashCap", &GameManager::flashCap)
      .op("EnableFrameRate60", &GameManager::EnableFrameRate60)
      .op("EnableShowFPS", &GameManager::EnableShowFPS)
      .op("setJumpButton", &GameManager::setJumpButton)
      .op("SetShakeStrength", &GameManager::SetShakeStrength)
      .op("EnableFewerFlashes", &GameManager::EnableFewerFlashes)
      .op("EnableVibration", &GameManager::EnableVibration)
      .op("EnableFullscreen", &GameManager::EnableFullscreen)
      .op("EnableWholeNumberScaling", &GameManager::EnableWholeNumberScaling);
}

}  // namespace game
