#pragma once
// The scene's registry of weapon pictures and templates (one per scene): the catalogue's
// pictures, the projectile templates by kind and the templates other parts of the game create.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRef.h"

namespace qb {
class ComponentRegistry;
}  // namespace qb

namespace game {

class ItemAsset : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Pictures the registry must hold: one per catalogue identifier.
  static constexpr int kWeaponCount = 48;
  /// Projectile templates: one per projectile kind 0 to 9.
  static constexpr int kBulletCount = 10;
  /// Monster templates: one per monster weight of the stage set-up.
  static constexpr int kMonsterCount = 9;

  /// The scene's registry, set when it is created.
  static inline qb::SingleInstance<ItemAsset> Instance;

  std::vector<qb::SpriteRef> Weapon;     ///< weapon pictures by ItemID - 1 ("weapons/weapon_07" is 7)
  std::vector<qb::TemplateRef> Bullet;   ///< projectile templates by projectile kind
  qb::TemplateRef itemPF;                ///< a weapon lying in the world
  qb::TemplateRef pixel;                 ///< one death pixel
  qb::TemplateRef DameNum;               ///< a floating damage number
  std::vector<qb::TemplateRef> Monster;  ///< enemy templates by monster identifier 0 to 8
  qb::TemplateRef dream;                 ///< a dream pickup

  /// Sets Instance and logs an error naming the object for each list that is too short.
  void awake() override;

  /// What is missing from the lists ("" when they are complete).
  std::string problems() const;
};

}  // namespace game
