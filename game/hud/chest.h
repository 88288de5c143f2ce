#pragma once
// A chest standing in a dungeon room. The character's first touch opens it (a shake, the open
// picture, sound 24) and drops its loot once: a handful of dreams or one weapon from the loot
// table. Walking away from an opened chest (the last of the character's colliders leaving)
// breaks it; so does enough damage, and a chest broken
// before it was opened drops nothing.
#include <array>

#include "engine/core/Component.h"
#include "engine/render/SpriteRef.h"
#include "game/enemies/IDamageable.h"
#include "game/player/TriggerPairs.h"

namespace qb {
class Collider;
class ComponentRegistry;
}  // namespace qb

namespace game {

class chest : public qb::Component, public IDamageable {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The loot table, one entry drawn uniformly: weapon ItemIDs, and kDreams (four times) for dreams.
  static constexpr int kDreams = 777;
  static constexpr std::array<int, 16> kLoot{1, 2, 7, 27, 30, 32, 36, 39, 42, 45, 47, 34, 777, 777, 777, 777};
  /// Health at construction, health points; leaving an opened chest deals exactly this.
  static constexpr float kHealth = 30.0f;
  /// Sounds: the chest opens, the chest breaks.
  static constexpr int kOpenSound = 24;
  static constexpr int kBreakSound = 26;
  /// Pixels of the breaking burst.
  static constexpr int kBreakPixels = 25;

  /// The picture of the open chest.
  qb::SpriteRef openchest;

  /// Takes `dame` health points; at 0 or below the chest breaks.
  void Damage(float dame) override;

  /// The chest has been opened.
  bool opened() const { return fist_; }
  /// The last loot draw (0 before the chest opens).
  int loot() const { return getnumber_; }
  float health() const { return heath_; }

  void onTriggerEnter(qb::Collider& other) override;
  void onTriggerExit(qb::Collider& other) override;

 private:
  void open();
  TriggerPairs touching_;  // the character's body and reach area: it has left once both have
  bool fist_ = false;
  bool broken_ = false;
  int getnumber_ = 0;
  float heath_ = kHealth;
};

}  // namespace game
