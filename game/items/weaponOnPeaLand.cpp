/*
 * Resets the run part of the save, lays out a starter weapon and then has the inventory redraw.
 * The save is loaded, changed and written back whole, so its other fields keep their values.
 */
#include "game/items/weaponOnPeaLand.h"

#include <memory>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "game/dungeon/Vosk.h"
#include "game/hud/UI_Inventory.h"
#include "game/items/ItemWorld.h"
#include "game/settings/SaveData.h"

namespace game {

void weaponOnPeaLand::start() {
  // Arriving in the hub always ends the run: no carried weapons, no run dreams.
  MyPlayerData data = SaveData::LoadState();
  data.tempNumberOfDream(0);
  data.MyItemSlot = {0, 0, 0};
  SaveData::SaveState(data);

  pos1 = transform().position();
  auto starter = std::make_shared<Item>();
  // Drawn from world().random(), not the cosmetic generator used for effects.
  starter->ItemID = Vosk::getRandomNumber(kStarterWeapons, world().random());
  n[0] = qb::Handle<ItemWorld>(ItemWorld::SpawnItemWorld(pos1, starter));

  // Without an inventory the reset and the weapon still happen.
  if (UI_Inventory* inventory = UI_Inventory::instance.get()) {
    inventory->RefeshNumDreamHome();
    inventory->RefreshUi();
  }
}

void weaponOnPeaLand::registerClass(qb::ComponentRegistry& r) { r.add<weaponOnPeaLand>("weaponOnPeaLand"); }

}  // namespace game
