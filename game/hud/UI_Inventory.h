#pragma once
// The HUD inventory. For now it holds what the character's vitals and reach use: the health
// bar, the pick-up and power buttons that take turns, the picking flag and the weapon in reach,
// the three slot frames, and the separate jump button. The weapon slots themselves, picking a
// weapon into a slot, ammunition and reloading, the slot blinking while picking ("Selecting")
// and the game over ("EnableGameOver") come with the fighting work.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/World.h"

namespace qb {
class Collider;
class ComponentRegistry;
class GameObject;
class UiImage;
class UiSlider;
}  // namespace qb

namespace game {

class UI_Inventory : public qb::Component {
 public:
  /// The live inventory of the scene.
  static inline qb::SingleInstance<UI_Inventory> instance;

  /// The frames of the three slots; their transparency shows selection.
  std::vector<qb::Handle<qb::UiImage>> slot;
  /// The character's health bar (its range is 0 to the character's maximum health).
  qb::Handle<qb::UiSlider> slider;
  /// The pick-up button and the special-power button (they take turns).
  qb::Handle<qb::GameObject> Pickup;
  qb::Handle<qb::GameObject> Power;
  /// The separate jump button.
  qb::Handle<qb::GameObject> JumpButton;
  /// Picking mode: the next tapped slot receives the weapon in reach.
  bool isPicking = false;
  /// The weapon lying in reach, set by the character's reach.
  qb::Handle<qb::Collider> collider;

  /// Shows (non-zero) or hides (0) the pick-up and the power buttons.
  void SetPickPower(int pick, int power);
  /// Gives all three slot frames the colour of slot 0 at half transparency: no slot selected.
  void ResetOpacitySlot();
  /// Shows or hides the separate jump button; the joystick's vertical axis jumps only while it
  /// is hidden.
  void SetJumpButton(bool on);

  void awake() override;
};

/// Registers the class, its fields and its operations.
void registerUiInventoryClass(qb::ComponentRegistry& registry);

}  // namespace game
