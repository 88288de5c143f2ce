/*
 * Answers every question about a weapon from one constant table, using the ItemID as the key. Each
 * getter goes through entryOf() and supplies its own fallback when the identifier has no row.
 * Damage and upgrades can involve chance: the overloads without a parameter pass on the stream
 * from Vosk::playRandom(), the others draw from the stream they are given. The picture is the
 * exception, as it comes from the scene's ItemAsset.
 */
#include "game/items/Item.h"

#include <array>

#include "game/dungeon/Vosk.h"
#include "game/items/ItemAsset.h"

namespace game {

namespace {

// One-letter aliases keep the table rows narrow.
constexpr int R = kWeaponRanged;
constexpr int M = kWeaponMelee;
constexpr int T = kWeaponThrown;
// Negative, so it can't collide with a real identifier or with 0, which marks the end of an
// upgrade chain.
constexpr int kUpgradeDrawn = -1;  // identifier 1: the upgrade is drawn from kUpgradeOf1
// Pairs of (identifier, weight): identifier 3 nine times in ten, 6 once.
constexpr int kUpgradeOf1[] = {3, 9, 6, 1};

// One catalogue row. The rows below are filled by position, so a field moved or inserted here
// shifts the meaning of every row. Row 36 reads: ranged, damage 10 to 15, 4 seconds to reload a
// shot, 4 shots, projectile 8, release kind 1, upgrade to 37 for 50 dreams, push (50, 50).
struct Entry {
  int kind;
  int atkLo, atkHi;  // damage, a whole number from atkLo to atkHi inclusive
  // The unit depends on the kind: for melee a higher value is a faster attack, for ranged weapons
  // it is a longer reload.
  float speed;
  int ammo;
  int bullet;
  int shoot;
  // Next identifier in the chain, 0 at its end, or kUpgradeDrawn. Rows with 0 here also have price
  // 0.
  int upTo;
  int price;
  float pushX, pushY;
};

// The catalogue by identifier (row 0 is identifier 1). Shotguns (30, 31) draw the damage per
// pellet; axes (32, 33) never reload, so their speed is unused.
constexpr std::array<Entry, Item::kLastId> kCatalogue = {{
    {R, 5, 10, 2.0f, 5, 0, 1, kUpgradeDrawn, 20, 50, 50},                      // 1
    {M, 8, 10, 1.5f, 0, 0, 1, 4, 15, 100, 50},                                 // 2
    {R, 10, 17, 1.5f, 5, 1, 1, 0, 0, 150, 60},                                 // 3
    {M, 10, 19, 1.25f, 0, 0, 1, 5, 25, 50, 50},                                // 4
    {M, 20, 34, 0.75f, 0, 0, 1, 0, 0, 250, 100},                               // 5
    {R, 30, 45, 3.0f, 4, 2, 1, 0, 0, 50, 50},                                  // 6
    {M, 5, 5, 2.0f, 0, 0, 1, 8, 10, 50, 50},                                   // 7
    {M, 8, 8, 2.0f, 0, 0, 1, 9, 15, 50, 50},                                   // 8
    {M, 12, 12, 2.0f, 0, 0, 1, 10, 10, 50, 50},                                // 9
    {M, Item::kDamageOf10, Item::kDamageOf10, 2.0f, 0, 0, 1, 11, 15, 50, 50},  // 10
    {M, 15, 15, 2.0f, 0, 0, 1, 12, 20, 50, 50},                                // 11
    {M, 18, 18, 2.0f, 0, 0, 1, 13, 20, 50, 50},                                // 12
    {M, 20, 20, 2.0f, 0, 0, 1, 14, 20, 50, 50},                                // 13
    {M, 25, 25, 2.0f, 0, 0, 1, 15, 20, 50, 50},                                // 14
    {M, 28, 28, 2.0f, 0, 0, 1, 16, 20, 50, 50},                                // 15
    {M, 30, 30, 2.0f, 0, 0, 1, 17, 20, 50, 50},                                // 16
    {M, 35, 35, 2.0f, 0, 0, 1, 18, 20, 50, 50},                                // 17
    {M, 40, 40, 2.0f, 0, 0, 1, 19, 20, 50, 50},                                // 18
    {M, 45, 45, 2.0f, 0, 0, 1, 20, 20, 50, 50},                                // 19
    {M, 55, 55, 2.0f, 0, 0, 1, 21, 20, 50, 50},                                // 20
    {M, 60, 60, 2.0f, 0, 0, 1, 22, 20, 50, 50},                                // 21
    {M, 67, 67, 2.0f, 0, 0, 1, 23, 20, 50, 50},                                // 22
    {M, 75, 75, 2.0f, 0, 0, 1, 24, 20, 50, 50},                                // 23
    {M, 80, 80, 2.0f, 0, 0, 1, 25, 20, 50, 50},                                // 24
    {M, 90, 90, 2.0f, 0, 0, 1, 26, 20, 50, 50},                                // 25
    {M, 100, 100, 2.0f, 0, 0, 1, 0, 0, 50, 50},                                // 26
    {R, 20, 20, 5.0f, 1, 3, 2, 28, 40, 50, 50},                                // 27
    {R, 30, 30, 4.0f, 1, 3, 2, 29, 45, 50, 50},                                // 28
    {R, 30, 40, 5.0f, 2, 3, 2, 0, 0, 50, 50},                                  // 29
    {R, 1, 7, 5.0f, 2, 3, 2, 31, 85, 50, 50},                                  // 30 shotgun
    {R, 4, 7, 4.0f, 2, 3, 2, 0, 0, 50, 50},                                    // 31 shotgun
    {T, 2, 2, 9999.0f, 2, 4, 3, 33, 150, 50, 50},                              // 32 thrown axe
    {T, 4, 4, 9999.0f, 2, 5, 3, 0, 0, 50, 50},                                 // 33 thrown axe
    {R, 15, 15, 5.0f, 2, 6, 4, 35, 85, 50, 50},                                // 34 dynamite
    {R, 30, 30, 5.0f, 1, 7, 4, 0, 0, 50, 50},                                  // 35 dynamite
    {R, 10, 15, 4.0f, 4, 8, 1, 37, 50, 50, 50},                                // 36
    {R, 15, 19, 3.0f, 4, 8, 1, 38, 70, 50, 50},                                // 37
    {R, 20, 24, 2.0f, 3, 9, 1, 0, 0, 50, 50},                                  // 38
    {M, 10, 15, 1.0f, 0, 0, 1, 40, 30, 50, 50},                                // 39
    {M, 20, 27, 1.5f, 0, 0, 1, 41, 50, 50, 50},                                // 40
    {M, 30, 44, 1.0f, 0, 0, 1, 0, 0, 50, 50},                                  // 41
    {M, 18, 26, 0.8f, 0, 0, 1, 43, 30, 50, 50},                                // 42
    {M, 20, 34, 0.8f, 0, 0, 1, 44, 40, 50, 50},                                // 43
    {M, 30, 44, 0.9f, 0, 0, 1, 0, 0, 50, 50},                                  // 44
    {M, 1, 29, 0.5f, 0, 0, 1, 46, 45, 50, 50},                                 // 45
    {M, 1, 44, 0.65f, 0, 0, 1, 0, 0, 50, 50},                                  // 46
    {M, 5, 9, 2.0f, 0, 0, 1, 48, 60, 50, 50},                                  // 47
    {M, 15, 24, 2.3f, 0, 0, 1, 0, 0, 50, 50},                                  // 48
}};

// Single place where an identifier becomes a row index: 1 gives index 0, 48 gives index 47, while
// 0 and 49 give nullptr. The pointer refers to constant storage, so callers neither free it nor
// need to copy the row.
const Entry* entryOf(int id) {
  if (id < Item::kFirstId || id > Item::kLastId) return nullptr;
  return &kCatalogue[static_cast<std::size_t>(id - 1)];
}

}  // namespace

int Item::GetTypeWeapon() const {
  const Entry* e = entryOf(ItemID);
  return e ? e->kind : kWeaponNone;
}

// Advances the shared play stream for weapons with a damage range, so calling it merely to display
// a number would alter later draws; atkRange() serves that purpose.
int Item::GetAtk() const { return GetAtk(Vosk::playRandom()); }

int Item::GetAtk(qb::Random& random) const {
  const Entry* e = entryOf(ItemID);
  if (!e) return -1;
  // Fixed damage consumes no random number: identifier 9 returns 12 and leaves the stream alone,
  // identifier 3 draws from 10 to 17. Turning a fixed row into a range therefore shifts all later
  // draws of a seeded run.
  return e->atkLo == e->atkHi ? e->atkLo : random.range(e->atkLo, e->atkHi);
}

std::pair<int, int> Item::atkRange() const {
  const Entry* e = entryOf(ItemID);
  return e ? std::pair<int, int>{e->atkLo, e->atkHi} : std::pair<int, int>{0, 0};
}

// The -1 fallback is not a usable duration or rate, so test the identifier before calculating with
// it.
float Item::GetSpeed() const {
  const Entry* e = entryOf(ItemID);
  return e ? e->speed : -1.0f;
}

// Melee rows hold 0 as well, so 0 alone does not reveal an unknown identifier.
int Item::ammoItem() const {
  const Entry* e = entryOf(ItemID);
  return e ? e->ammo : 0;
}

// A result of 0 is ambiguous: identifier 1 really fires projectile 0, while melee weapons and
// unknown identifiers also give 0. Check GetTypeWeapon() first.
int Item::getTypeBullet() const {
  const Entry* e = entryOf(ItemID);
  return e ? e->bullet : 0;
}

int Item::getTypeShoot() const {
  const Entry* e = entryOf(ItemID);
  return e ? e->shoot : 1;
}

qb::SpriteRef Item::GetSprite() const {
  const ItemAsset* assets = ItemAsset::Instance.get();
  if (!assets || ItemID < kFirstId || ItemID > kLastId) return {};
  // The picture list comes from scene data and may be shorter than the catalogue. With 40
  // pictures, identifier 41 has index 40 and gets the empty reference instead of reading past the
  // end.
  const auto index = static_cast<std::size_t>(ItemID - 1);
  return index < assets->Weapon.size() ? assets->Weapon[index] : qb::SpriteRef();
}

int Item::ItemUpdateToItem() const { return ItemUpdateToItem(Vosk::playRandom()); }

// Suits previews, since repeated calls agree and leave the stream untouched. The actual upgrade of
// identifier 1 can still turn out to be 6.
int Item::likelyUpgrade() const {
  const Entry* e = entryOf(ItemID);
  if (!e) return 0;
  // Element 0 is the identifier of the first pair, so the heaviest pair must stay first in
  // kUpgradeOf1.
  return e->upTo == kUpgradeDrawn ? kUpgradeOf1[0] : e->upTo;
}

// Identifier 1 is the one row that draws here, and two calls may disagree; keep the result if it
// is needed twice. Identifier 2 gives 4 every time.
int Item::ItemUpdateToItem(qb::Random& random) const {
  const Entry* e = entryOf(ItemID);
  if (!e) return 0;
  if (e->upTo == kUpgradeDrawn) return Vosk::getRandomNumberWithRate(kUpgradeOf1, random);
  return e->upTo;
}

int Item::getPriceUpate() const {
  const Entry* e = entryOf(ItemID);
  return e ? e->price : 0;
}

// Identifier 5 pushes with (250, 100). Unknown identifiers get the common push rather than none.
qb::Vec2 Item::ForceOfMele() const {
  const Entry* e = entryOf(ItemID);
  return e ? qb::Vec2(e->pushX, e->pushY) : qb::Vec2(50.0f, 50.0f);
}

}  // namespace game
