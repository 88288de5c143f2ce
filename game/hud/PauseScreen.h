#pragma once
// The pause screen of the playing scenes: the HUD's pause button, Escape, P or a pad's Start
// open it; Resume goes back to the game, Settings opens the settings screen over it, and where
// the scene allows (the training room) Menu goes back to the title. While it or the settings
// screen is open the world is held whole (World::PauseGame); the screen itself runs on the
// real-time clock, so its own animations go on.
//
// It also opens by itself when the engine holds the world because the player cannot be
// playing (the app or page hidden or out of focus, the screen turned to portrait, the pad in
// use unplugged), and stays open once the cause is gone until the player presses Resume.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/World.h"

namespace qb {
class ComponentRegistry;
class GameObject;
}  // namespace qb

namespace game {

class setting_button;

class PauseScreen : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The live pause screen of the scene, set at creation.
  static inline qb::SingleInstance<PauseScreen> instance;

  /// The dim backdrop and the panel, shown while paused (scene data).
  qb::Handle<qb::GameObject> screen;
  /// The panel with the buttons, hidden while the settings screen shows over the pause.
  qb::Handle<qb::GameObject> panel;
  /// The Menu button, shown only where `allowMenu`.
  qb::Handle<qb::GameObject> menuButton;
  /// The scene's settings screen (its open state holds the world too); empty finds the
  /// scene's own.
  qb::Handle<setting_button> settings;
  /// The scene may be left for the title from the pause screen (the training room).
  bool allowMenu = false;
  /// Build index of the title.
  int menuScene = 0;
  /// Virtual pixels the panel is shorter by where there is no Menu button (its row).
  float shorterWithoutMenu = 22.0f;

  /// Opens the pause screen (the HUD's pause button, the pause keys); nothing while the
  /// settings screen is open.
  void Pause();
  /// Closes it and lets the world run again (the Resume button, the pause keys).
  void Resume();
  /// Pause when running, Resume when paused (the pause keys).
  void Toggle();
  /// Opens the settings screen over the pause; its Back returns here.
  void OpenSettings();
  /// Leaves for the title (the Menu button, where allowed): nothing of the run is touched.
  void BackToMenu();

  /// The pause screen shows (the settings screen may be over it).
  bool isOpen() const { return open_; }
  /// The world is held by this screen or the settings screen.
  bool holdsWorld() const;

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  bool settingsInUse() const;
  void show(bool on);
  void hold();

  bool open_ = false;
  bool settingsOverPause_ = false;  // the settings screen was opened from here
  bool settingsWereOpen_ = false;
  bool interruptedInSettings_ = false;  // an interruption came while the settings screen showed
  bool leaving_ = false;
};

}  // namespace game
