#pragma once
// The HUD inventory: the three weapon slots the character carries, the weapon in hand, picking a
// weapon from the ground into a slot (the slots blink until one is tapped; a weapon already there
// drops at the character's feet), ammunition and reloading with the counters' colours, the
// attack, pick-up, power and jump buttons, the health bar and the dream counter. It also runs the
// game over: two seconds after the character's death either the game-over panel (continue by
// video, continue by 50 dreams, home) or, with a continue already taken, the way home.
//
// Item objects are shared: a slot, the hand and a world item all point at the same weapon, so
// ammunition and flags travel with it.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "game/items/Item.h"

namespace qb {
class Collider;
class ComponentRegistry;
class GameObject;
class UiButton;
class UiImage;
class UiSlider;
class UiText;
}  // namespace qb

namespace game {

class PlayerAttack;

class UI_Inventory : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Number of weapon slots.
  static constexpr int kSlots = 3;
  /// Transparency of a slot frame that is not selected, and of the blink's lowest point.
  static constexpr float kIdleAlpha = 0.5f;
  /// Blink step of the slot frames while picking, and the seconds between steps.
  static constexpr float kBlinkStep = 0.1f;
  static constexpr float kBlinkInterval = 0.1f;
  /// Sound played when a weapon is taken into a slot.
  static constexpr int kPickSound = 25;
  /// Seconds from the character's death to the game over.
  static constexpr float kGameOverDelay = 2.0f;
  /// Dreams of the run's balance a continue costs.
  static constexpr int kContinuePrice = 50;
  /// Seconds between two health points while a continued character heals, and between two
  /// looks at the end of the promised video.
  static constexpr float kHealInterval = 0.01f;
  static constexpr float kAdCheckInterval = 1.0f;
  /// The hub's scene, where the way home leads.
  static constexpr int kHubScene = 4;
  /// What a continue by video says, for 3 seconds.
  static constexpr const char* kVideoThanks = "thank :) the video ad will start before the reward ";
  static constexpr float kVideoThanksSeconds = 3.0f;

  /// The live inventory of the scene.
  static inline qb::SingleInstance<UI_Inventory> instance;

  /// The character's attack component; its ItemToUse is the weapon in hand (empty: the
  /// scene's own is found when first needed).
  qb::Handle<PlayerAttack> playerAttack;
  /// The frames of the three slots; their transparency shows selection.
  std::vector<qb::Handle<qb::UiImage>> slot;
  /// The weapon icons in the slots.
  std::vector<qb::Handle<qb::UiImage>> Icon;
  /// The ammunition counters of the slots.
  std::vector<qb::Handle<qb::UiText>> text;
  /// The character's health bar (its range is 0 to the character's maximum health).
  qb::Handle<qb::UiSlider> slider;
  /// The dream counter.
  qb::Handle<qb::UiText> numberOfDream;
  /// The shoot control (the aim stick) and the melee button.
  qb::Handle<qb::GameObject> Shoot;
  qb::Handle<qb::GameObject> MeleAttack;
  /// The pick-up button and the special-power button (they take turns).
  qb::Handle<qb::GameObject> Pickup;
  qb::Handle<qb::GameObject> Power;
  /// The separate jump button.
  qb::Handle<qb::GameObject> JumpButton;
  /// The game-over panel.
  qb::Handle<qb::GameObject> gameOver;
  /// The message box's object (made active before a message is shown).
  qb::Handle<qb::GameObject> messbox;
  /// The panel's continue-by-dreams button: drawn greyed while the run holds fewer dreams than
  /// the price (a press still goes to MoreLifeUseMoney, which then does nothing).
  qb::Handle<qb::UiButton> continueByDreams;
  /// Where a continued character reappears; empty: where the character stood when the scene began.
  qb::Handle<qb::GameObject> spawnPointPlayer;
  /// A continue (by video or by dreams) has been taken in this scene.
  bool playerBackFromDead = false;
  /// A practice room (the training room): the run is left alone. A death always shows the
  /// panel; its continues revive for nothing (no continue owed or settled, no dreams spent),
  /// home leads to `practiceExit` without banking, and dreams picked up are not counted.
  bool practice = false;
  /// Where home leads from a practice room (the title).
  int practiceExit = 0;
  /// The labels of the panel's video continue and of its home, and what they read in a practice
  /// room, where the one continue revives for nothing (the dreams continue is hidden there) and
  /// home goes to the title.
  qb::Handle<qb::UiText> continueByVideoLabel;
  qb::Handle<qb::UiText> homeLabel;
  std::string practiceReviveText;
  std::string practiceHomeText;
  /// Picking mode: the next tapped slot receives the weapon in reach.
  bool isPicking = false;
  /// The weapon lying in reach, set by the character's reach.
  qb::Handle<qb::Collider> collider;
  /// The weapons in the slots; ItemID 0 is an empty slot.
  std::array<std::shared_ptr<Item>, kSlots> item;
  /// The weapon of the last selected slot.
  std::shared_ptr<Item> tempItem;

  UI_Inventory();

  /// The slot buttons: slotGoball(0), (1), (2).
  void Slot1() { slotGoball(0); }
  void Slot2() { slotGoball(1); }
  void Slot3() { slotGoball(2); }
  /// Selects slot `i` (0 to 2), or in picking mode puts the weapon in reach into it.
  void slotGoball(int i);
  /// Rebuilds the slots from the save record; the first call of a scene also fills every
  /// ranged and thrown weapon's ammunition.
  void RefreshUi();
  /// Fills every ranged and thrown weapon's ammunition (once per scene).
  void ReloadForTheFirstTime();
  /// One shot or throw of the selected weapon: spends a unit, starts a reload for ranged weapons.
  void AmmoIsGone1();
  /// Refills slot `i` one unit every GetSpeed seconds of whatever weapon is in it at each step.
  qb::Routine Reload(int i);
  /// Blinks the three slot frames while picking (transparency 0.5 to 1 and back, 0.1 s steps).
  qb::Routine Selecting();
  /// Starts Selecting (for the pick-up handler and calls by name).
  void StartSelecting();
  /// Shows slot `i` as selected.
  void HighLightSlotToUse(int i);
  /// Gives all three slot frames the colour of slot 0 at half transparency: no slot selected.
  void ResetOpacitySlot();
  /// Shows or hides the shoot control and the melee button.
  void SetShootMele(bool shoot, bool mele);
  /// Shows (non-zero) or hides (0) the pick-up and the power buttons.
  void SetPickPower(int pick, int power);
  /// Shows or hides the separate jump button; the joystick's vertical axis jumps only while it
  /// is hidden.
  void SetJumpButton(bool on);
  /// Sets the weapon in reach.
  void SetInfoItem(qb::Collider* other);
  /// The dream counter shows the run's balance (dungeon) or the bank (hub).
  void RefeshNumDreamDung();
  void RefeshNumDreamHome();

  /// The character died: the game over follows 2 seconds later.
  void EnableGameOver();
  /// Settles an outstanding continue (the promised video, or straight home) or shows the panel.
  void GameOver();
  /// Greys the continue-by-dreams button while the run cannot pay for it.
  void showContinuePrice();
  /// The panel's video button: continue now, the rewarded video is shown at the next game over.
  void OneMoreLife();
  /// The panel's dreams button: continue for 50 dreams of the run's balance.
  void MoreLifeUseMoney();
  /// Home: the run's dreams go to the bank and the hub loads (once per scene).
  void LoadSceen4();
  /// Timed routine: invulnerability, then health back to the maximum a point every 0.01 s.
  qb::Routine healPlayer();
  /// Timed routine: home, then a look every second for the end of the promised video.
  qb::Routine waitEndAds();
  /// The position a continued character comes back at.
  qb::Vec3 respawnPosition() const;

  /// Index of the last selected slot.
  int slotInUse() const { return slotInUse_; }
  /// Whether a reload routine is filling slot `i`.
  bool reloading(int i) const { return i >= 0 && i < kSlots && reloadRunning_[static_cast<size_t>(i)]; }

  void awake() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;

 private:
  void pickInto(int i);
  void startReload(int i);
  PlayerAttack* attack();
  void putInHand(std::shared_ptr<Item> weapon);
  void clearShotLock();
  void showCount(int i, bool on);
  void showIcon(int i, bool on);
  qb::UiText* counter(int i) const;
  qb::UiImage* icon(int i) const;

  void revive();
  friend struct ReloadGuard;

  int slotInUse_ = 0;
  bool goingHome_ = false;     // the bank has been credited: a second press adds nothing
  qb::Vec3 sceneStart_{0.0f};  // where the character stood when the scene began
  bool reloadforfirsttime = true;
  // One reload routine per slot: a second would fill the slot twice as fast.
  std::array<bool, kSlots> reloadRunning_{false, false, false};
};

}  // namespace game
