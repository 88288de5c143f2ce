/*
 * Keeps the pause state in a few flags and turns it into one hold on the world. The operations and
 * update change the flags, holdsWorld derives the answer from them and the settings screen, and
 * hold passes it on as PauseGame. update does this again each time it runs, because the settings
 * screen can open and close without calling this class.
 */
#include "game/hud/PauseScreen.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/UiWidget.h"
#include "game/settings/AudioManager.h"
#include "game/settings/setting_button.h"

namespace game {

namespace {
constexpr int kClick = -1;
void click() {
  if (AudioManager* a = AudioManager::instance.get()) a->PlayID(kClick);
}
// The engine's reasons that mean the player cannot be playing right now.
bool interrupted(const qb::World& w) {
  // PauseGame is left out: this screen sets it itself while the settings are open, and counting it
  // would bring up the pause screen after every visit to them.
  return w.pausedFor(qb::World::PauseFocus) || w.pausedFor(qb::World::PauseDevice) ||
         w.pausedFor(qb::World::PausePortrait);
}
}  // namespace

void PauseScreen::awake() {
  instance.set(this);
  if (!gameObject().runsWhilePaused())
    qb::log::warn("object '", gameObject().name(), "': the pause screen does not run while paused; it cannot resume");
}

void PauseScreen::start() {
  if (!settings) settings = qb::Handle<setting_button>(world().findObjectOfType<setting_button>());
  if (qb::GameObject* m = menuButton.get()) m->setActive(allowMenu);
  if (!allowMenu)
    if (qb::GameObject* p = panel.get())
      if (auto* w = p->getComponent<qb::UiWidget>()) w->size.y = std::max(0.0f, w->size.y - shorterWithoutMenu);
  show(false);
}

bool PauseScreen::settingsInUse() const {
  const setting_button* s = settings.get();
  return s && s->inUse();
}

bool PauseScreen::holdsWorld() const { return !leaving_ && (open_ || settingsInUse()); }

void PauseScreen::hold() { world().setPaused(holdsWorld(), qb::World::PauseGame); }

void PauseScreen::show(bool on) {
  if (qb::GameObject* s = screen.get()) s->setActive(on);
  if (qb::GameObject* p = panel.get()) p->setActive(on && !settingsInUse());
}

void PauseScreen::Pause() {
  if (open_ || leaving_ || settingsInUse()) return;
  open_ = true;
  show(true);
  hold();
}

// If an interruption still lasts, the next update opens the screen again.
void PauseScreen::Resume() {
  if (!open_ || settingsInUse()) return;
  click();
  open_ = false;
  show(false);
  hold();
}

void PauseScreen::Toggle() {
  if (open_) Resume();
  else Pause();
}

// open_ stays true under the settings screen, so the world remains held across the change in both
// directions.
void PauseScreen::OpenSettings() {
  setting_button* s = settings.get();
  if (!open_ || !s) return;
  settingsOverPause_ = true;
  s->HitButtonToTransiton();
  if (qb::GameObject* p = panel.get()) p->setActive(false);
  hold();
}

void PauseScreen::BackToMenu() {
  if (!allowMenu || leaving_) return;
  click();
  // Set before hold, since holdsWorld is false while leaving; the world is let go before the title
  // loads, and update does nothing more.
  leaving_ = true;
  hold();
  world().loadScene(menuScene);
}

void PauseScreen::update() {
  if (leaving_) return;
  const bool inSettings = settingsInUse();
  if (interrupted(world())) {
    // Pause refuses to open while the settings show, so the interruption is remembered and acted
    // on when they close.
    if (inSettings) interruptedInSettings_ = true;
    else if (!open_) Pause();
  }
  // True only on the first update after the settings close: settingsWereOpen_ still holds the
  // previous update's value, which is why it is stored after this test.
  if (settingsWereOpen_ && !inSettings) {
    // The settings screen's Back: back to the pause screen it came from, or to the game.
    if (settingsOverPause_ || interruptedInSettings_) {
      open_ = true;
      show(true);
    }
    settingsOverPause_ = false;
    interruptedInSettings_ = false;
  }
  settingsWereOpen_ = inSettings;
  hold();
}

void PauseScreen::onDestroy() {
  // The next scene starts running, whatever this one held.
  world().setPaused(false, qb::World::PauseGame);
}

void PauseScreen::registerClass(qb::ComponentRegistry& registry) {
  registry.add<PauseScreen>("PauseScreen")
      .field("screen", &PauseScreen::screen)
      .field("panel", &PauseScreen::panel)
      .field("menuButton", &PauseScreen::menuButton)
      .field("settings", &PauseScreen::settings)
      .field("allowMenu", &PauseScreen::allowMenu)
      .field("menuScene", &PauseScreen::menuScene)
      .field("shorterWithoutMenu", &PauseScreen::shorterWithoutMenu)
      .op("Pause", &PauseScreen::Pause)
      .op("Resume", &PauseScreen::Resume)
      .op("Toggle", &PauseScreen::Toggle)
      .op("OpenSettings", &PauseScreen::OpenSettings)
      .op("BackToMenu", &PauseScreen::BackToMenu);
}

}  // namespace game
