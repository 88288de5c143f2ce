#pragma once
// What both gates write before a scene change: the carried weapons' ItemIDs into the save record.
#include "game/settings/MyPlayerData.h"

namespace game {

/// Copies the ItemIDs of the HUD inventory's three slots into `data.MyItemSlot`; with no
/// inventory in the scene the record's slots stay as they are.
void writeCarriedWeapons(MyPlayerData& data);

/// Whether any of the inventory's three slots holds a weapon (false with no inventory).
bool carriesWeapon();

}  // namespace game
