/*
 * Links the HUD inventory's weapon slots to the save record: one function copies their ItemIDs,
 * the other asks whether a slot holds a weapon.
 */
#include "game/dungeon/GateSlots.h"

#include "game/hud/UI_Inventory.h"

namespace game {

void writeCarriedWeapons(MyPlayerData& data) {
  UI_Inventory* inv = UI_Inventory::instance.get();
  if (!inv) return;
  // An empty slot writes 0, so an ID stored earlier does not linger.
  for (size_t i = 0; i < data.MyItemSlot.size(); ++i) data.MyItemSlot[i] = inv->item[i] ? inv->item[i]->ItemID : 0;
}

bool carriesWeapon() {
  UI_Inventory* inv = UI_Inventory::instance.get();
  if (!inv) return false;
  for (const auto& w : inv->item)
    if (w && w->ItemID != 0) return true;
  return false;
}

}  // namespace game
