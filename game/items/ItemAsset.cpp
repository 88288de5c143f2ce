#include "game/items/ItemAsset.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"

namespace game {

std::string ItemAsset::problems() const {
  std::string out;
  auto need = [&](const char* field, size_t have, size_t want, bool exact) {
    if (have < want || (exact && have != want)) {
      if (!out.empty()) out += "; ";
      out += qb::log::cat(field, " holds ", have, " entries, needs ", exact ? "exactly " : "at least ", want);
    }
  };
  need("Weapon", Weapon.size(), kWeaponCount, false);
  need("Bullet", Bullet.size(), kBulletCount, false);
  need("Monster", Monster.size(), kMonsterCount, true);
  return out;
}

void ItemAsset::awake() {
  Instance.set(this);
  // Short lists are not fatal (lookups past the end give no picture or template), but the
  // scene data is wrong: say which object and which field.
  const std::string missing = problems();
  if (!missing.empty()) qb::log::error("ItemAsset on '", gameObject().name(), "': ", missing);
}

void ItemAsset::registerClass(qb::ComponentRegistry& registry) {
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
