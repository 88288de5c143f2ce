#pragma once
// The upgrade panel: the three carried weapons with their upgrade prices (or "MAX") and one buy
// button per slot. It opens when the pick-up button is pressed beside the merchant (a character
// tagged "NPC"). In the hub it spends the bank; in the dungeon, the run's dreams.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/World.h"

namespace qb {
class ComponentRegistry;
class GameObject;
class UiImage;
class UiText;
}  // namespace qb

namespace game {

class Item;

class UpdateUI : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Sound of a purchase.
  static constexpr int kBuySound = 33;

  /// The live panel of the scene.
  static inline qb::SingleInstance<UpdateUI> instance;

  /// The panel, shown and hidden as a whole.
  qb::Handle<qb::GameObject> updateUi;
  /// The weapon pictures and the price labels, one per slot.
  std::vector<qb::Handle<qb::UiImage>> Icon;
  std::vector<qb::Handle<qb::UiText>> Price;
  /// The dungeon's panel (spends the run's dreams); the hub's spends the bank.
  bool isdung = false;
  /// What the panel shows besides: each slot's weapon name and its damage now and after the
  /// upgrade ("DMG 3-5 > 6-8"); weapon names by identifier (entry 0 is identifier 1).
  std::vector<qb::Handle<qb::UiText>> Name;
  std::vector<qb::Handle<qb::UiText>> Damage;
  std::vector<std::string> names;
  /// A press the balance cannot pay: the price shakes this many virtual pixels for this long
  /// (seconds) and this sound plays. A purchase makes the new picture pop for `popSeconds`.
  float shakePixels = 3.0f;
  float shakeSeconds = 0.4f;
  int refusedSound = 28;
  float popSeconds = 0.5f;

  /// The name shown for a weapon identifier ("" for none).
  std::string weaponName(int id) const;
  /// The damage line of a slot's weapon, now and after its upgrade; "" for an empty slot.
  static std::string damageLine(const Item& weapon);

  /// Shows the panel filled from the inventory.
  void TurnOnUI();
  /// The close button: hides the panel.
  void TurnOffUI();
  /// Fills pictures and prices from the inventory's slots.
  void TakeInfoItem();
  /// Buys the upgrade of slot `i` (0 to 2) when the balance covers its price.
  void UpdateAll(int i);
  /// The three buy buttons.
  void Update0() { UpdateAll(0); }
  void Update1() { UpdateAll(1); }
  void Update2() { UpdateAll(2); }

  /// Slot `i`'s weapon has no further upgrade (or the slot is empty), as last filled.
  bool isMax(int i) const { return i >= 0 && i < 3 && max_[static_cast<size_t>(i)]; }

  void awake() override;
  void start() override;
  void update() override;

 private:
  void refused(size_t i);
  std::array<bool, 3> max_{false, false, false};
  std::array<float, 3> shake_{0.0f, 0.0f, 0.0f};
  std::array<float, 3> pop_{0.0f, 0.0f, 0.0f};
};

}  // namespace game
