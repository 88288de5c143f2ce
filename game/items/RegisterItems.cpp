/*
 * Binds ItemAsset's members to string keys in the component registry; the keys are plain text, so
 * renaming a member does not rename its key.
 */
#include "game/items/RegisterItems.h"

#include "game/items/ItemAsset.h"

namespace game {

void registerItemsComponents(qb::ComponentRegistry& registry) {
  registry.add<ItemAsset>("ItemAsset")
      .field("Weapon", &ItemAsset::Weapon)
      .field("Bullet", &ItemAsset::Bullet)
      .field("itemPF", &ItemAsset::itemPF)
      .field("pixel", &ItemAsset::pixel)
      .field("DameNum", &ItemAsset::DameNum)
      .field("Monster", &ItemAsset::Monster)
      .field("dream", &ItemAsset::dream);
}

}  // namespace game
