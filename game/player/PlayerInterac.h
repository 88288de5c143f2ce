#pragma once
// The character's vitals and reach: health, damage and death (a burst of pixels and a camera
// shake), the blinking invulnerability after a revival (the object moves to the physics layer
// that enemy attacks do not reach), and the weapons ("Item") and characters ("NPC") in reach
// that the on-screen pick-up button acts on.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "game/enemies/IDamageable.h"
#include "game/player/TriggerPairs.h"

namespace qb {
class Collider;
class ComponentRegistry;
class Light2D;
class SpriteRenderer;
}  // namespace qb

namespace game {

class UI_Inventory;

class PlayerInterac : public qb::Component, public IDamageable {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The character's vitals in this scene.
  static inline qb::SingleInstance<PlayerInterac> Instance;
  /// Physics layers of the character's object: normally, and while invulnerable.
  static constexpr int kPlayerLayer = 8;
  static constexpr int kInvulnerableLayer = 14;
  /// How long one start of Mortal keeps the character invulnerable, seconds.
  static constexpr float kInvulnerableSeconds = 5.0f;
  /// Opacity change per blink step, and the time between steps (seconds).
  static constexpr float kBlinkStep = 0.1f;
  static constexpr float kBlinkInterval = 0.025f;
  /// Shortest time between two hurt sounds, seconds (steady damage cries out once per gap).
  static constexpr double kHurtSoundGap = 0.3;

  /// The HUD inventory (health bar, pick-up and power buttons).
  qb::Handle<UI_Inventory> uiInventory;
  /// A steady glow on while the character is invulnerable: the blink alone vanishes into a
  /// dark room; the glow does not blink.
  qb::Handle<qb::Light2D> reviveGlow;
  /// The character's outline while it is invulnerable: a flat ring around the sprite that does
  /// not blink, so the blink reads against any room (alpha 0: none).
  qb::Color reviveOutline{1.0f, 1.0f, 1.0f, 1.0f};
  /// Current and maximum health, health points.
  float heath = 100.0f;
  float maxHeath = 100.0f;
  /// A weapon lying in the world is in reach.
  bool enableSellecting = false;
  /// The pick-up button was used for the weapon in reach; cleared when it leaves reach.
  bool lockClick = false;
  /// A collider tagged "Item" / "NPC" is in reach.
  bool isItem = false;
  bool isNPC = false;
  /// The invulnerability blinking is running.
  bool loop = false;

  /// The character's side of the damage contract: loses `dame` health points; at 0 it dies.
  void Damage(float dame) override;
  /// Adds `heal` health points (no upper clamp: the caller stops at maxHeath).
  void SetHeath(float heal);
  /// The timed routine of invulnerability: 5 s on the invulnerable layer, blinking.
  qb::Routine Mortal();
  /// Starts Mortal (for calls by name: buttons, sequences).
  void StartMortal();
  /// Ends invulnerability: back to the normal layer, fully opaque (delayed call).
  void DisableMortal();
  /// The pick-up button: opens the upgrade panel near a character, starts picking near a weapon.
  void EnableSellecting();

  void awake() override;
  void onTriggerEnter(qb::Collider& other) override;
  void onTriggerStay(qb::Collider& other) override;
  void onTriggerExit(qb::Collider& other) override;
  void onDisable() override;

 private:
  void die();
  void hurtSound();
  void showHealth();
  double lastHurtSound_ = -1e9;  // game time of the last hurt sound, seconds
  qb::Handle<qb::SpriteRenderer> renderer_;
  TriggerPairs reach_;  // open pairs with "Item" and "NPC" colliders
};

}  // namespace game
