#pragma once
// The settings screen's controls. Before its first frame it shows the stored values: toggles and
// sliders set this way report the change like a player's, so the GameManager's flags and the
// playing sounds follow the stored settings. What each control calls is scene data (the
// toggles call GameManager, the volume sliders the sound table's setters).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/World.h"

namespace qb {
class ComponentRegistry;
class GameObject;
class UiSlider;
class UiText;
class UiToggle;
}  // namespace qb

namespace game {

class setting : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The live settings screen, set at creation.
  static inline qb::SingleInstance<setting> instance;

  qb::Handle<qb::UiToggle> fps60Button;    ///< 60 frames per second (off: 30)
  qb::Handle<qb::UiToggle> showFPSButton;  ///< the frame counter
  qb::Handle<qb::UiToggle> JumpButton;     ///< the separate on-screen jump button
  qb::Handle<qb::UiSlider> mus;            ///< music volume, 0 to 1
  qb::Handle<qb::UiSlider> am;             ///< ambient volume, 0 to 1
  qb::Handle<qb::UiSlider> eff;            ///< effects volume, 0 to 1
  qb::Handle<qb::UiSlider> qual;           ///< resolution scaling factor

  qb::Handle<qb::UiSlider> shake;              ///< screen-shake strength, 0 to 1
  qb::Handle<qb::UiToggle> fewerFlashes;       ///< caps full-screen flashes
  qb::Handle<qb::UiToggle> fullscreen;         ///< desktop: fill the screen
  qb::Handle<qb::UiToggle> wholeScaling;       ///< desktop: whole-number scaling
  qb::Handle<qb::GameObject> desktopSettings;  ///< the desktop-only rows, hidden on phones
  qb::Handle<qb::UiToggle> vibration;          ///< short vibrations (phone motor, pad rumble)

  /// Value read-outs beside the sliders ("50%"), in the order mus, am, eff, qual, shake.
  std::vector<qb::Handle<qb::UiText>> valueTexts;

  void awake() override;
  void start() override;

 private:
  void showValue(size_t index, float value) const;
};

}  // namespace game
