/*
 * Turns the aiming joystick into shots and throws, and carries out melee swings. Shoot runs each
 * physics step: it follows the stick while it is deflected and calls Attack once when it returns
 * to centre. Attack picks the path by weapon type; projectiles get their damage right after they
 * are spawned, while a swing lands its blow later through ATKenemy. The trigger callbacks supply
 * the enemy that blow will hit, and Atklock keeps swings from overlapping.
 */
#include "game/player/PlayerAttack.h"
#include "game/effects/ScreenEffects.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/OnScreenJoystick.h"
#include "game/effects/DeathEffect.h"
#include "game/effects/Rumble.h"
#include "game/enemies/IDamageable.h"
#include "game/enemies/boss.h"
#include "game/hud/UI_Inventory.h"
#include "game/hud/chest.h"
#include "game/items/ItemAsset.h"
#include "game/items/arrow.h"
#include "game/player/Player.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SoundIds.h"

namespace game {

namespace {
constexpr float kRadToDeg = 57.29578f;
// Sounds of the table.
constexpr int kSoundAimBow = 21;
constexpr int kSoundAimGun = 23;
constexpr int kSoundReleaseBow = 20;
constexpr int kSoundReleaseGun = 22;
constexpr int kSoundThrow = 31;  // the axe's throw, and the dynamite's release
// Release kinds (Item::getTypeShoot).
constexpr int kReleaseGun = 2;
constexpr int kReleaseAxe = 3;
constexpr int kReleaseDynamite = 4;

// The groups are ranges of weapon identifiers; the shotguns 30 and 31 are guns as well, so code
// that treats them differently must test isShotgun separately.
bool isGun(int id) { return id >= 27 && id <= 31; }
bool isShotgun(int id) { return id == 30 || id == 31; }
bool isAxe(int id) { return id == 32 || id == 33; }
bool isDynamite(int id) { return id == 34 || id == 35; }

// Field values set from code follow no references.
class NoRefs : public qb::RefResolver {
 public:
  qb::GameObject* resolveObject(const std::string&) override { return nullptr; }
};
}  // namespace

// Starting with an empty Item gives the hand something to read before any weapon is set.
PlayerAttack::PlayerAttack() : ItemToUse(std::make_shared<Item>()) {}

// An arrow is written directly. For other projectiles, each component that registered a field
// named "atk" gets the value through the registry, so this needs no knowledge of classes such as
// axe_bullet or dynamite, but it depends on that registered name. Returns false if nothing took
// the damage.
bool setProjectileAtk(qb::GameObject& projectile, float atk) {
  if (auto* a = projectile.getComponent<arrow>()) {
    a->atk = atk;
    return true;
  }
  bool set = false;
  NoRefs refs;
  for (auto& c : projectile.components()) {
    const qb::ClassInfo* info = c->classInfo();
    const qb::FieldInfo* f = info ? info->field("atk") : nullptr;
    if (!f) continue;
    f->set(*c, qb::Json(atk), refs);
    set = true;
  }
  return set;
}

void PlayerAttack::fixedUpdate() {
  Shoot();
  auto* in = world().subsystem<qb::InputSystem>();
  if (in && in->keyDown("Q")) {
    if (qb::Prefs* prefs = world().prefs()) {
      const int stage = prefs->getInt("stage") + 1;
      prefs->setInt("stage", stage);
      qb::log::debug(stage);
    }
  }
}

// Reload means that an aim is waiting to be released. A deflected stick sets it and stores the
// angle; the first step with the stick at exactly (0, 0) fires and clears it. Without ammunition,
// or with LockShot on, the stick is not even read.
void PlayerAttack::Shoot() {
  if (!joystick || !joystick->gameObject().activeInHierarchy()) return;
  if (LockShot || !ItemToUse || ItemToUse->Ammo <= 0) return;

  Joystick_x = joystick->horizontal();
  Joystick_y = joystick->vertical();
  const float angle = std::atan2(Joystick_y, Joystick_x) * kRadToDeg;
  transform().setEulerAngles(qb::Vec3(0.0f, 0.0f, angle));
  // The angle runs from -180 to 180. At 135 degrees the sprite would hang upside down, so it is
  // flipped; exactly 90 or -90 counts as left.
  if (srShoot) srShoot->flipY = !(angle > -90.0f && angle < 90.0f);  // aimed left, stays upright

  const int id = ItemToUse->ItemID;
  if (Joystick_x != 0.0f || Joystick_y != 0.0f) {
    Reload = true;
    tempRotaion = angle;
    showWeapon(srShoot.get());
    // The aiming sound plays once per aim, not on every step; the release clears the lock.
    if (!lockPlaysound) {
      lockPlaysound = true;
      if (isGun(id)) playPitched(kSoundAimGun, 0.75f, 1.0f);
      else if (!isAxe(id) && !isDynamite(id)) playPitched(kSoundAimBow, 0.5f, 1.0f);
    }
    return;
  }

  if (!Reload || LockShot) return;
  lockPlaysound = false;
  switch (ItemToUse->getTypeShoot()) {
    case kReleaseGun:
      if (isShotgun(id)) playPitched(kSoundReleaseGun, 0.3f, 0.6f);
      else playPitched(kSoundReleaseGun, 0.85f, 1.2f);
      break;
    case kReleaseDynamite: play(kSoundThrow); break;
    case kReleaseAxe: break;  // Attack plays the throw
    default: playPitched(kSoundReleaseBow, 0.75f, 1.1f); break;
  }
  // With the stick centred, atan2 gave 0 and the rotation above was set to it. The stored angle
  // has to be restored before Attack, since projectiles take their direction from the transform.
  transform().setEulerAngles(qb::Vec3(0.0f, 0.0f, tempRotaion));
  Attack();
  // Cleared whether or not Attack fired, so one aim leads to at most one attempt.
  Reload = false;
  if (srShoot) srShoot->setSprite("");
}

// A dodge, including the 0.5 s after it, refuses every kind of attack. In the thrown and ranged
// branches the template is looked up before ammunition is spent, so a missing one costs the player
// nothing.
void PlayerAttack::Attack() {
  if (Player* p = Player::Instance.get(); p && p->lockPower2) return;  // dodging
  if (!ItemToUse) return;
  Item& weapon = *ItemToUse;
  const int id = weapon.ItemID;
  switch (weapon.GetTypeWeapon()) {
    case kWeaponThrown: {
      if (!isAxe(id)) return;
      const qb::Template* tpl = projectileTemplate();
      if (!tpl) return;
      playPitched(kSoundThrow, 0.6f, 1.0f);
      spendAmmo();
      if (qb::GameObject* axe = spawnProjectile(*tpl)) setProjectileAtk(*axe, static_cast<float>(weapon.GetAtk()));
      break;
    }
    case kWeaponMelee: MeleAttack(); break;
    case kWeaponRanged: {
      if (LockShot) return;
      const qb::Template* tpl = projectileTemplate();
      if (!tpl) return;
      if (isShotgun(id)) {
        const int n = id == 30 ? world().random().range(3, 8) : world().random().range(5, 14);
        spendAmmo();
        // One more pellet than drawn is fired, all for a single spendAmmo call: a draw of 5 gives
        // 6 pellets. The loop stops at the first pellet that cannot be created.
        for (int i = 0; i < n + 1; ++i) {
          qb::GameObject* pellet = spawnProjectile(*tpl);
          if (!pellet) break;
          if (auto* a = pellet->getComponent<arrow>()) a->isShootgun = true;
          setProjectileAtk(*pellet, static_cast<float>(weapon.GetAtk()));
        }
      } else {
        spendAmmo();
        if (qb::GameObject* shot = spawnProjectile(*tpl)) setProjectileAtk(*shot, static_cast<float>(weapon.GetAtk()));
      }
      break;
    }
    default: break;
  }
}

void PlayerAttack::MeleAttack() {
  if (Atklock || !ItemToUse) return;
  const float speed = ItemToUse->GetSpeed();
  // Without a weapon the catalogue's speed is -1: there is nothing to swing.
  if (!(speed > 0.0f)) return;
  // Undoes the rotation that aiming left on this transform, so the swing starts level.
  transform().setLocalEulerAngles(qb::Vec3(0.0f));
  // The tag is changed only for the length of the swing; DisableAttack sets it to "Untagged"
  // again.
  gameObject().setTag("BigRoom");
  Atklock = true;
  swung_ = ItemToUse;
  AudioManager::play(sound::swingFor(ItemToUse->ItemID));
  const float d = 0.5f / speed;
  invoke("DisableAttack", d);
  if (animator) {
    animator->setFloat("speedATK", speed);
    animator->setBool("attack", true);
  }
  showWeapon(srChildMele.get());
  ScreenEffects::swingStarted(transform(), ItemToUse->ItemID, d);
  if (gameObject().activeInHierarchy()) startRoutine(ATKenemy(d / 3.0f));
}

// The target is read after the wait, so an enemy that steps in before the blow is hit and one that
// has left is not. Only one collider is struck, the last that onTriggerStay stored.
qb::Routine PlayerAttack::ATKenemy(float time) {
  co_await qb::wait(time);
  qb::Collider* target = enemy.get();
  if (!enemyInCircle || !target) co_return;
  const qb::Vec2 at(transform().position());
  for (int i = 0; i < 4; ++i) DeathEffect::SpawnPixel(at, 0.3f, 0.3f, 0.3f);
  // The hit belongs to the weapon that was swung, even if the hand changed during the swing.
  const Item& weapon = swung_ ? *swung_ : *ItemToUse;
  IDamageable* receiver = damageableOn(target->gameObject());
  force = weapon.ForceOfMele();
  if (qb::Rigidbody* body = target->attachedRigidbody()) {
    // The knockback points away from the attacker; a target at exactly the same x is pushed left.
    if (target->transform().position().x > transform().position().x) body->addForce(force);
    else body->addForce(qb::Vec2(-force.x, force.y));
  }
  if (receiver) {
    // The receiver's actual class picks the sound, and anything that is neither a boss nor a chest
    // sounds like an ordinary enemy.
    AudioManager::play(dynamic_cast<boss*>(receiver)    ? sound::HitBoss
                       : dynamic_cast<chest*>(receiver) ? sound::HitChest
                                                        : sound::HitEnemy);
    receiver->Damage(static_cast<float>(weapon.GetAtk()));
    rumble::meleeLanded(static_cast<float>(weapon.GetAtk()));
  }
  // The sparks fly where the blade meets the target: its near side, at the swing's height.
  const qb::Vec3 tp = target->transform().position();
  // For a target at (2, 1) and an attacker at (1, 0), side is -1 and the sparks appear at (1.9,
  // 0.5).
  const float side = tp.x > at.x ? -1.0f : 1.0f;
  ScreenEffects::blowLanded(qb::Vec2(tp.x + side * 0.1f, 0.5f * (tp.y + at.y)), at.x);
}

void PlayerAttack::DisableAttack() {
  Atklock = false;
  if (srChildMele) srChildMele->setSprite("");
  if (animator) animator->setBool("attack", false);
  gameObject().setTag("Untagged");
}

// Runs for each overlapping enemy collider, so with several inside the last one reported becomes
// the target.
void PlayerAttack::onTriggerStay(qb::Collider& other) {
  if (!other.gameObject().compareTag("Enemy")) return;
  enemy = qb::Handle<qb::Collider>(&other);
  enemyInCircle = true;
}

void PlayerAttack::onTriggerExit(qb::Collider& other) {
  if (!other.gameObject().compareTag("Enemy")) return;
  // Cleared even if another enemy is still inside; that one's next onTriggerStay fills both fields
  // again.
  enemy.reset();
  enemyInCircle = false;
}

// The assigned inventory comes first, the scene's instance second; with neither, nothing is spent.
// spendReported_ limits the error to one message however many shots follow.
void PlayerAttack::spendAmmo() {
  UI_Inventory* inv = uI_Inventory ? uI_Inventory.get() : UI_Inventory::instance.get();
  // By name: the inventory registers AmmoIsGone1 among its operations.
  if (inv && !inv->callOperation("AmmoIsGone1") && !spendReported_) {
    spendReported_ = true;
    qb::log::error("PlayerAttack: the inventory on '", inv->gameObject().name(),
                   "' has no AmmoIsGone1 operation; shots spend nothing");
  }
}

// Returns null when there is no ItemAsset, when the kind lies outside its Bullet list, or when the
// entry is empty. missingReported_ keeps one bit per kind, so kind 2 sets the bit of value 4 and
// is reported once.
const qb::Template* PlayerAttack::projectileTemplate() {
  const int kind = ItemToUse->getTypeBullet();
  ItemAsset* assets = ItemAsset::Instance.get();
  const qb::Template* tpl = nullptr;
  if (assets && kind >= 0 && kind < static_cast<int>(assets->Bullet.size()))
    tpl = assets->Bullet[static_cast<size_t>(kind)].get();
  if (!tpl && !(missingReported_ & (1u << kind))) {
    missingReported_ |= 1u << kind;
    qb::log::error("PlayerAttack: weapon ", ItemToUse->ItemID, " fires projectile kind ", kind, ", but ",
                   assets ? "the scene's ItemAsset has no Bullet template for it" : "the scene has no ItemAsset",
                   "; nothing is fired");
  }
  return tpl;
}

// The muzzle's rotation is passed on because thrown objects read their own angle to choose their
// direction. Without a firePoint this object's transform serves as the muzzle.
qb::GameObject* PlayerAttack::spawnProjectile(const qb::Template& tpl) {
  const qb::Transform& muzzle = firePoint ? firePoint->transform() : transform();
  return world().instantiate(tpl, muzzle.position(), muzzle.eulerAngles());
}

void PlayerAttack::playPitched(int id, float lo, float hi) {
  AudioManager* am = AudioManager::instance.get();
  if (!am) return;
  // The pitch is set before playing so that it applies to this sound. It uses the cosmetic
  // generator, so sounds take no draws from the one that decides pellet counts.
  if (qb::AudioSource* src = am->GetSource(id)) src->setPitch(world().cosmeticRandom().range(lo, hi));
  am->PlayID(id);
}

void PlayerAttack::play(int id) {
  if (AudioManager* am = AudioManager::instance.get()) am->PlayID(id);
}

void PlayerAttack::showWeapon(qb::SpriteRenderer* sr) {
  if (!sr) return;
  if (ItemToUse && ItemToUse->ItemID > 0) sr->setSprite(ItemToUse->GetSprite());
  else sr->setSprite("");
}

// MeleAttack schedules "DisableAttack" by name, so that operation must stay registered or the
// swing would not end.
void PlayerAttack::registerClass(qb::ComponentRegistry& registry) {
  registry.add<PlayerAttack>("PlayerAttack")
      .field("uI_Inventory", &PlayerAttack::uI_Inventory)
      .field("firePoint", &PlayerAttack::firePoint)
      .field("joystick", &PlayerAttack::joystick)
      .field("animator", &PlayerAttack::animator)
      .field("srShoot", &PlayerAttack::srShoot)
      .field("srChildMele", &PlayerAttack::srChildMele)
      .field("LockShot", &PlayerAttack::LockShot)
      .op("Attack", &PlayerAttack::Attack)
      .op("MeleAttack", &PlayerAttack::MeleAttack)
      .op("DisableAttack", &PlayerAttack::DisableAttack);
}

}  // namespace game
