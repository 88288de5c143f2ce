#pragma once
// Opens and closes the settings screen. Opening shows the screen's two objects and plays the
// opening transition; the back button plays the closing one, applies and saves every setting,
// and hides the screen a second later.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {
class ComponentRegistry;
class GameObject;
class SequencePlayer;
}  // namespace qb

namespace game {

class setting_button : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Element 1 plays the opening transition, element 0 the closing one.
  std::vector<qb::Handle<qb::SequencePlayer>> playableDirectors;
  /// The two objects that make up the screen, shown and hidden together.
  qb::Handle<qb::GameObject> silder;
  qb::Handle<qb::GameObject> settingUI;

  /// Opens the screen (the settings button).
  void HitButtonToTransiton();
  /// Applies and saves the settings and closes the screen (the back button).
  void BackToTheGame();
  /// Hides the screen (delayed call, 1 s after the back button).
  void Disable();

  /// The screen is shown (between opening and the delayed hide).
  bool isOpen() const;
  /// Opened and not yet closed by its back button (the closing transition not begun).
  bool inUse() const { return isOpen() && !closing_; }

 private:
  void playTransition(size_t index);
  void showScreen(bool on);
  bool closing_ = false;
};

}  // namespace game
