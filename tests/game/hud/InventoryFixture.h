#pragma once
// The character on a floor with the HUD inventory (slot frames, icons, counters, attack, pick-up
// and power buttons) and a registry whose world-item template is the game's own.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/GameRegistration.h"
#include "game/hud/UI_Inventory.h"
#include "game/items/ItemAsset.h"
#include "game/items/ItemWorld.h"
#include "game/player/PlayerAttack.h"
#include "game/settings/SaveData.h"
#include "tests/game/player/PlayerFixture.h"

namespace game::test {

class InventoryFixture : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    // The slots are saved after every change: a fresh save folder per test.
    qb::setPersistentDataPath(qb::test::makeTempDir("inventory"));
    registerGameComponents(qb::ComponentRegistry::global());

    qb::GameObject& reg = world().createObject("ItemAsset");
    assets_ = &reg.addComponent<ItemAsset>();
    for (int id = 1; id <= ItemAsset::kWeaponCount; ++id) {
      char name[32];
      std::snprintf(name, sizeof name, "weapons/weapon_%02d", id);
      assets_->Weapon.emplace_back(name);
    }
    assets_->itemPF = qb::TemplateRef{"templates/world_item.json", qb::Template::get("templates/world_item.json")};
    assets_->awake();

    qb::GameObject& hud = world().createObject("HUD");
    hud.addComponent<qb::UiCanvas>();
    inv_ = &hud.addComponent<UI_Inventory>();
    for (int i = 0; i < UI_Inventory::kSlots; ++i) {
      auto& frame = world().createObject("Slot" + std::to_string(i), &hud).addComponent<qb::UiImage>();
      frame.color = qb::Color(0.8f, 0.7f, 0.6f, 0.5f);
      inv_->slot.emplace_back(&frame);
      auto& icon = world().createObject("Icon" + std::to_string(i), &frame.gameObject()).addComponent<qb::UiImage>();
      icon.gameObject().setActive(false);
      inv_->Icon.emplace_back(&icon);
      auto& count = world().createObject("Ammo" + std::to_string(i), &frame.gameObject()).addComponent<qb::UiText>();
      count.gameObject().setActive(false);
      inv_->text.emplace_back(&count);
    }
    inv_->Shoot = qb::Handle<qb::GameObject>(&world().createObject("Shoot", &hud));
    inv_->MeleAttack = qb::Handle<qb::GameObject>(&world().createObject("Melee", &hud));
    inv_->Pickup = qb::Handle<qb::GameObject>(&world().createObject("Pickup", &hud));
    inv_->Power = qb::Handle<qb::GameObject>(&world().createObject("Power", &hud));
    inv_->SetPickPower(0, 1);

    floor();
    character({0.0f, 0.0f});
    vitals().uiInventory = qb::Handle<UI_Inventory>(inv_);
    attack_ = object().getComponentInChildren<PlayerAttack>();
    ASSERT_NE(attack_, nullptr);
    inv_->playerAttack = qb::Handle<PlayerAttack>(attack_);
    settle();
  }

  void TearDown() override {
    PlayerFixture::TearDown();
    SaveData::waitForSaves();
    qb::setPersistentDataPath("");
  }

  /// A new weapon with an identifier and ammunition.
  static std::shared_ptr<Item> weapon(int id, int ammo = 0) {
    auto w = std::make_shared<Item>();
    w->ItemID = id;
    w->Ammo = ammo;
    return w;
  }
  /// A world item carrying `w` at the character's feet.
  ItemWorld* lay(const std::shared_ptr<Item>& w, float x = 0.0f) {
    ItemWorld* iw = ItemWorld::SpawnItemWorld(qb::Vec3(x, 0.1f, 0.0f), w);
    EXPECT_NE(iw, nullptr);
    return iw;
  }
  /// Presses the pick-up button near a weapon and taps slot `i`; true when the reach found it.
  bool pick(int i) {
    if (!stepUntil([&] { return vitals().isItem; }, 50)) return false;
    vitals().EnableSellecting();
    inv_->slotGoball(i);
    steps();
    return true;
  }
  /// World items in the scene that are not being removed.
  std::vector<ItemWorld*> lying() {
    std::vector<ItemWorld*> out;
    for (ItemWorld* w : world().findObjectsOfType<ItemWorld>())
      if (!w->gameObject().destroyPending()) out.push_back(w);
    return out;
  }
  qb::UiText& counter(int i) { return *inv_->text[static_cast<size_t>(i)]; }
  bool shown(const qb::Handle<qb::GameObject>& go) { return go && go->activeSelf(); }

  ItemAsset* assets_ = nullptr;
  UI_Inventory* inv_ = nullptr;
  PlayerAttack* attack_ = nullptr;
};

}  // namespace game::test
