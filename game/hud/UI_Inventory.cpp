#include "game/hud/UI_Inventory.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSlider.h"
#include "game/player/Player.h"
#include "game/settings/SaveData.h"

namespace game {

void UI_Inventory::awake() {
  instance.set(this);
  SetJumpButton(SaveData::LoadState().isJumpButton);
}

void UI_Inventory::SetPickPower(int pick, int power) {
  if (Pickup) Pickup->setActive(pick != 0);
  if (Power) Power->setActive(power != 0);
}

void UI_Inventory::ResetOpacitySlot() {
  if (slot.empty() || !slot[0]) return;
  qb::Color c = slot[0]->color;
  c.a = 0.5f;
  for (auto& s : slot)
    if (s) s->color = c;
}

void UI_Inventory::SetJumpButton(bool on) {
  if (JumpButton) JumpButton->setActive(on);
  Player::UseSepControll = on;
}

void registerUiInventoryClass(qb::ComponentRegistry& r) {
  r.add<UI_Inventory>("UI_Inventory")
      .field("slot", &UI_Inventory::slot)
      .field("slider", &UI_Inventory::slider)
      .field("Pickup", &UI_Inventory::Pickup)
      .field("Power", &UI_Inventory::Power)
      .field("JumpButton", &UI_Inventory::JumpButton)
      .op("ResetOpacitySlot", &UI_Inventory::ResetOpacitySlot);
}

}  // namespace game
