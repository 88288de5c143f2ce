#include "game/hud/UpdateUI.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/hud/UI_Inventory.h"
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
      const bool has = slotIcon && !slotIcon->sprite.empty() && slotIcon->gameObject().activeSelf();
      if (has) icon->setSprite(slotIcon->sprite);
      icon->gameObject().setActive(has);
    }
    const int price = inv && inv->item[i] ? inv->item[i]->getPriceUpate() : 0;
    max_[i] = price == 0;
    if (qb::UiText* label = i < Price.size() ? Price[i].get() : nullptr) {
      // Appended, not `"X" + std::to_string(price)`: GCC 12 warns wrongly there (-Wrestrict, bug 105651).
      std::string text = max_[i] ? "MAX" : "X";
      if (!max_[i]) text += std::to_string(price);
      label->setText(text);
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
  if (balance - price < 0) return;
  if (isdung) data.tempNumberOfDream(balance - price);
  else data.numberOfdream(balance - price);
  data.MyItemSlot[s] = weapon.ItemUpdateToItem(world().random());  // one draw per purchase
  SaveData::SaveState(data);
  if (isdung) inv->RefeshNumDreamDung();
  else inv->RefeshNumDreamHome();
  inv->RefreshUi();
  TakeInfoItem();
  if (AudioManager::instance) AudioManager::instance->PlayID(kBuySound);
}

void registerUpdateUIClass(qb::ComponentRegistry& r) {
  r.add<UpdateUI>("UpdateUI")
      .field("updateUi", &UpdateUI::updateUi)
      .field("Icon", &UpdateUI::Icon)
      .field("Price", &UpdateUI::Price)
      .field("isdung", &UpdateUI::isdung)
      .op("TurnOnUI", &UpdateUI::TurnOnUI)
      .op("TurnOffUI", &UpdateUI::TurnOffUI)
      .op("TakeInfoItem", &UpdateUI::TakeInfoItem)
      .op("UpdateAll", &UpdateUI::UpdateAll)
      .op("Update0", &UpdateUI::Update0)
      .op("Update1", &UpdateUI::Update1)
      .op("Update2", &UpdateUI::Update2);
}

}  // namespace game
