#pragma once
#include <utility>
// A weapon instance. Only the identifier and a little runtime state live here; every property
// (kind, damage, speed, ammunition, projectile, picture, upgrade, price, push) is looked up in
// the catalogue from ItemID. The same Item travels between a world item and an inventory slot.
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteRef.h"

namespace game {

/// Weapon kinds (GetTypeWeapon).
enum WeaponKind : int {
  kWeaponNone = 0,    ///< identifier outside the catalogue
  kWeaponRanged = 1,  ///< fires projectiles; ammunition reloads over time
  kWeaponMelee = 2,   ///< swung
  kWeaponThrown = 3,  ///< thrown axe; ammunition comes back when the axe is collected
};

class Item {
 public:
  /// Identifiers of the catalogue: 1 to 48; 0 is no weapon.
  static constexpr int kFirstId = 1;
  static constexpr int kLastId = 48;
  /// Damage of identifier 10, between 12 (identifier 9) and 15 (identifier 11) in its chain.
  static constexpr int kDamageOf10 = 13;

  int ItemID = 0;         ///< catalogue identifier, 1 to 48; 0 = none
  bool isReload = false;  ///< a reload routine is running for this weapon
  bool isPicked = false;  ///< picked up at least once (thrown axes fill up on the first pick-up)
  int Ammo = 0;           ///< shots loaded (ranged) or throws available (axes)

  /// Weapon kind (WeaponKind); 0 outside 1 to 48.
  int GetTypeWeapon() const;
  /// Health points of one hit, drawn anew at every call from the play stream; -1 outside the table.
  int GetAtk() const;
  int GetAtk(qb::Random& random) const;
  /// The damage range of one hit, lowest and highest (both 0 outside the table); draws nothing.
  std::pair<int, int> atkRange() const;
  /// Melee: attack speed (an attack lasts 0.5 / speed seconds). Ranged: seconds to reload one
  /// shot. -1 outside 1 to 48.
  float GetSpeed() const;
  /// Magazine size; 0 outside the table.
  int ammoItem() const;
  /// Same as ammoItem().
  int maxAmmo() const { return ammoItem(); }
  /// Projectile kind, the index into ItemAsset::Bullet (0 to 9); 0 where there is none.
  int getTypeBullet() const;
  /// Release kind choosing the release sound: 2 for 27 to 31, 3 for 32 and 33, 4 for 34 and 35,
  /// 1 for every other identifier.
  int getTypeShoot() const;
  /// The weapon picture (ItemAsset::Weapon[ItemID - 1]); empty (no picture) outside 1 to 48 or
  /// when the scene's registry has no such picture.
  qb::SpriteRef GetSprite() const;
  /// The identifier an upgrade turns this weapon into (identifier 1 draws 3 nine times in ten,
  /// else 6); 0 when it cannot be upgraded.
  int ItemUpdateToItem() const;
  int ItemUpdateToItem(qb::Random& random) const;
  /// The identifier an upgrade most likely gives (3 for identifier 1); draws nothing.
  int likelyUpgrade() const;
  /// Price in dreams of upgrading this weapon; 0 where there is no upgrade.
  int getPriceUpate() const;
  /// The push a melee hit gives, in force units; (50, 50) for most weapons.
  qb::Vec2 ForceOfMele() const;
};

}  // namespace game
