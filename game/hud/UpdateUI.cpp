/*
 * Fills the upgrade panel from the live inventory and sells one upgrade per slot against either
 * the bank or the run's dreams, as isdung selects. Data flows one way: a purchase changes the save
 * record, the inventory rebuilds its slots from that record, and TakeInfoItem copies those slots
 * to the labels. TakeInfoItem also records in max_ which slots have nothing to buy, and UpdateAll
 * relies on it. Purchases and refusals only set per-slot timers; update turns these into motion
 * frame by frame.
 */
#include "game/hud/UpdateUI.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/hud/UI_Inventory.h"
#include "game/runs/RunTracker.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SaveData.h"
#include "game/settings/SoundIds.h"

namespace game {

void UpdateUI::awake() { instance.set(this); }

void UpdateUI::start() {
  if (!isdung)
    if (UI_Inventory* inv = UI_Inventory::instance.get()) inv->RefeshNumDreamHome();
}

void UpdateUI::TurnOnUI() {
  if (qb::GameObject* p = updateUi.get()) {
    // Tested before setActive, so pressing again while the panel is open refills it without
    // repeating the sound.
    if (!p->activeSelf()) AudioManager::play(sound::PanelOpen);
    p->setActive(true);
  }
  TakeInfoItem();
}

void UpdateUI::TurnOffUI() {
  if (qb::GameObject* p = updateUi.get()) {
    if (p->activeSelf()) AudioManager::play(sound::PanelClose);
    p->setActive(false);
  }
}

void UpdateUI::TakeInfoItem() {
  UI_Inventory* inv = UI_Inventory::instance.get();
  for (size_t i = 0; i < 3; ++i) {
    const qb::UiImage* slotIcon = inv && i < inv->Icon.size() ? inv->Icon[i].get() : nullptr;
    if (qb::UiImage* icon = i < Icon.size() ? Icon[i].get() : nullptr) {
      // A picture the inventory has hidden counts as no weapon, even if its sprite is still set.
      const bool has = slotIcon && !slotIcon->sprite.empty() && slotIcon->gameObject().activeSelf();
      if (has) icon->setSprite(slotIcon->sprite);
      icon->gameObject().setActive(has);
    }
    // Price 0 stands for both an empty slot and a weapon at its last level, so both read "MAX".
    const int price = inv && inv->item[i] ? inv->item[i]->getPriceUpate() : 0;
    max_[i] = price == 0;
    if (qb::UiText* label = i < Price.size() ? Price[i].get() : nullptr) {
      // Appended, not `"X" + std::to_string(price)`: GCC 12 warns wrongly there (-Wrestrict, bug 105651).
      std::string text = max_[i] ? "MAX" : "X";
      if (!max_[i]) text += std::to_string(price);
      label->setText(text);
    }
    const Item* weapon = inv && inv->item[i] ? inv->item[i].get() : nullptr;
    if (qb::UiText* t = i < Name.size() ? Name[i].get() : nullptr) t->setText(weapon ? weaponName(weapon->ItemID) : "");
    if (qb::UiText* t = i < Damage.size() ? Damage[i].get() : nullptr) t->setText(weapon ? damageLine(*weapon) : "");
  }
}

std::string UpdateUI::weaponName(int id) const {
  if (id <= 0) return {};
  // Identifiers start at 1: with three names, identifier 3 reads entry 2, and identifier 4 falls
  // through to "weapon 4".
  if (static_cast<size_t>(id) <= names.size()) return names[static_cast<size_t>(id) - 1];
  return "weapon " + std::to_string(id);
}

std::string UpdateUI::damageLine(const Item& weapon) {
  if (weapon.ItemID <= 0) return {};
  // Equal ends collapse to one number: (4, 4) gives "4", (3, 5) gives "3-5".
  auto range = [](std::pair<int, int> r) {
    return r.first == r.second ? std::to_string(r.first) : std::to_string(r.first) + "-" + std::to_string(r.second);
  };
  std::string line = "DMG " + range(weapon.atkRange());
  Item next;
  next.ItemID = weapon.likelyUpgrade();  // nothing is drawn: the play stream stays as it was
  if (weapon.getPriceUpate() > 0 && next.ItemID > 0) line += " > " + range(next.atkRange());
  return line;
}

void UpdateUI::refused(size_t i) {
  // The price says why nothing happened: it shakes, and a short low sound plays.
  shake_[i] = shakeSeconds;
  if (AudioManager::instance) AudioManager::instance->PlayID(refusedSound);
}

void UpdateUI::update() {
  const float dt = world().time().deltaTime;
  for (size_t i = 0; i < 3; ++i) {
    if (qb::UiText* label = i < Price.size() ? Price[i].get() : nullptr) {
      float dx = 0.0f;
      if (shake_[i] > 0.0f) {
        // Clamping at 0 gives one last pass with dx 0, which puts the label back at rest.
        shake_[i] = std::max(0.0f, shake_[i] - dt);
        // The side flips every 0.05 s: with 0.38 s left the phase is 7 and the label sits at
        // +shakePixels, with 0.33 s left it is 6 and sits at -shakePixels.
        const int phase = static_cast<int>(shake_[i] / 0.05f);
        dx = shake_[i] > 0.0f ? (phase % 2 ? shakePixels : -shakePixels) : 0.0f;
      }
      qb::Vec3 p = label->transform().localPosition();
      // Rest is local x 0, so a label laid out at another x is pulled there; the pictures below
      // likewise rest at local y 0.
      if (p.x != dx) label->transform().setLocalPosition(qb::Vec3(dx, p.y, p.z));
    }
    if (qb::UiImage* icon = i < Icon.size() ? Icon[i].get() : nullptr) {
      float dy = 0.0f;
      if (pop_[i] > 0.0f) {
        pop_[i] = std::max(0.0f, pop_[i] - dt);
        // The height falls linearly from 3 pixels: halfway through the pop it is 1.5, which rounds
        // to 2.
        dy = pop_[i] > 0.0f ? 3.0f * (pop_[i] / popSeconds) : 0.0f;  // hops up and settles
      }
      qb::Vec3 p = icon->transform().localPosition();
      if (p.y != std::round(dy)) icon->transform().setLocalPosition(qb::Vec3(p.x, std::round(dy), p.z));
    }
  }
}

void UpdateUI::UpdateAll(int i) {
  UI_Inventory* inv = UI_Inventory::instance.get();
  if (!inv || i < 0 || i >= 3) return;
  const size_t s = static_cast<size_t>(i);
  const Item& weapon = *inv->item[s];
  if (weapon.ItemID <= 0 || max_[s]) return;
  MyPlayerData data = SaveData::LoadState();
  const int balance = isdung ? data.tempNumberOfDream() : data.numberOfdream();
  const int price = weapon.getPriceUpate();
  // A balance equal to the price is enough: 50 against 50 buys and leaves 0, 49 is refused with
  // nothing saved.
  if (balance - price < 0) {
    refused(s);
    return;
  }
  if (isdung) data.tempNumberOfDream(balance - price);
  else data.numberOfdream(balance - price);
  data.MyItemSlot[s] = weapon.ItemUpdateToItem(world().random());  // one draw per purchase
  SaveData::SaveState(data);
  if (RunTracker* runs = RunTracker::instance.get(); runs && isdung) runs->upgradeBought();
  if (isdung) inv->RefeshNumDreamDung();
  else inv->RefeshNumDreamHome();
  // Must follow SaveState, since the slots are rebuilt from the record, and precede TakeInfoItem,
  // which reads those slots for the new price and max_.
  inv->RefreshUi();
  TakeInfoItem();
  pop_[s] = popSeconds;
  if (AudioManager::instance) AudioManager::instance->PlayID(kBuySound);
}

void UpdateUI::registerClass(qb::ComponentRegistry& r) {
  r.add<UpdateUI>("UpdateUI")
      .field("updateUi", &UpdateUI::updateUi)
      .field("Icon", &UpdateUI::Icon)
      .field("Price", &UpdateUI::Price)
      .field("isdung", &UpdateUI::isdung)
      .field("Name", &UpdateUI::Name)
      .field("Damage", &UpdateUI::Damage)
      .field("names", &UpdateUI::names)
      .field("shakePixels", &UpdateUI::shakePixels)
      .field("shakeSeconds", &UpdateUI::shakeSeconds)
      .field("refusedSound", &UpdateUI::refusedSound)
      .field("popSeconds", &UpdateUI::popSeconds)
      .op("TurnOnUI", &UpdateUI::TurnOnUI)
      .op("TurnOffUI", &UpdateUI::TurnOffUI)
      .op("TakeInfoItem", &UpdateUI::TakeInfoItem)
      .op("UpdateAll", &UpdateUI::UpdateAll)
      .op("Update0", &UpdateUI::Update0)
      .op("Update1", &UpdateUI::Update1)
      .op("Update2", &UpdateUI::Update2);
}

}  // namespace game
