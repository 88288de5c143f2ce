#pragma once
// The character's weapon, on the weapon pivot (a child of the character) that carries the attack
// circle. Melee weapons swing and strike the enemy in the circle a third of the way into the
// swing, pushing it away; ranged weapons, thrown axes and dynamite are aimed with the aim stick
// (holding it aims, letting it go fires) and spend ammunition through the inventory.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "game/items/Item.h"

namespace qb {
class Animator;
class Collider;
class ComponentRegistry;
class GameObject;
class OnScreenJoystick;
class SpriteRenderer;
class Template;
class Transform;
}  // namespace qb

namespace game {

class UI_Inventory;

class PlayerAttack : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  PlayerAttack();

  // ---- references and tuning (scene data) ----
  /// The inventory every shot spends ammunition through; empty uses the scene's live inventory.
  qb::Handle<UI_Inventory> uI_Inventory;
  /// The weapon in hand; the inventory puts the selected slot's Item here (the same object).
  std::shared_ptr<Item> ItemToUse;
  /// Muzzle: projectiles are created at its position and rotation.
  qb::Handle<qb::GameObject> firePoint;
  /// The aim stick; nothing is aimed or fired while its object is inactive.
  qb::Handle<qb::OnScreenJoystick> joystick;
  /// Receives "speedATK" (float) and "attack" (bool) for the swing; may be empty.
  qb::Handle<qb::Animator> animator;
  /// Shows the ranged weapon while it is aimed.
  qb::Handle<qb::SpriteRenderer> srShoot;
  /// Shows the melee weapon during a swing.
  qb::Handle<qb::SpriteRenderer> srChildMele;
  /// Shot lock: while set nothing is aimed and no ranged shot leaves (the inventory clears it).
  bool LockShot = false;

  // ---- state ----
  /// An enemy is in the attack circle.
  bool enemyInCircle = false;
  /// The enemy last seen in the attack circle.
  qb::Handle<qb::Collider> enemy;
  /// The aim stick's values of this step.
  float Joystick_x = 0.0f;
  float Joystick_y = 0.0f;
  /// Armed: the aim stick has been moved off centre since the last shot.
  bool Reload = false;
  /// The last aim angle, degrees.
  float tempRotaion = 0.0f;
  /// The aiming sound has played since the last shot.
  bool lockPlaysound = false;
  /// A melee swing is running.
  bool Atklock = false;
  /// The push of the last melee hit, force units.
  qb::Vec2 force{0.0f};

  // ---- operations ----
  /// One use of the weapon in hand, by kind (refused while the character dodges).
  void Attack();
  /// Starts a melee swing unless one is running.
  void MeleAttack();
  /// Ends the swing (delayed call).
  void DisableAttack();
  /// The swing's hit, `time` seconds after the swing began.
  qb::Routine ATKenemy(float time);
  /// Aiming and releasing with the aim stick; every physics step.
  void Shoot();

  void fixedUpdate() override;
  void onTriggerStay(qb::Collider& other) override;
  void onTriggerExit(qb::Collider& other) override;

 private:
  /// Spends one unit of the selected slot's ammunition.
  void spendAmmo();
  /// The weapon's projectile template, or nullptr (logged) when the scene has none for it.
  const qb::Template* projectileTemplate();
  /// A projectile copy at the muzzle's pose, or nullptr.
  qb::GameObject* spawnProjectile(const qb::Template& tpl);
  /// Plays a sound of the table with a fresh pitch from `lo` to `hi`.
  void playPitched(int id, float lo, float hi);
  void play(int id);
  /// The weapon picture of the item in hand ("" for none).
  void showWeapon(qb::SpriteRenderer* sr);

  std::shared_ptr<Item> swung_;   // the weapon whose swing is running
  unsigned missingReported_ = 0;  // projectile kinds already reported missing
  bool spendReported_ = false;    // the inventory's missing spend operation was reported
};

/// Sets the damage of every component on a projectile that has a registered "atk" field (arrow,
/// axe, dynamite), so projectiles added later need nothing new here. False when none has one.
bool setProjectileAtk(qb::GameObject& projectile, float atk);

}  // namespace game
