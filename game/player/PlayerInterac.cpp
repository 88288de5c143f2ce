/*
 * Runs the character's health from first hit to death, the blinking invulnerability, and the
 * pick-up state that trigger contacts feed. Damage lowers health, updates the slider and ends in
 * die, which switches the object off after its effects. Mortal and DisableMortal work as a pair:
 * the first changes layer, glow, outline and opacity and schedules the second, which restores them
 * and clears the flag that keeps the blink loop going. Trigger callbacks set the flags that
 * EnableSellecting reads when the button is used.
 */
#include "game/player/PlayerInterac.h"

#include "engine/render/Light2D.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/CameraShake.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiSlider.h"
#include "game/effects/DeathBurst.h"
#include "game/effects/DeathEffect.h"
#include "game/effects/Rumble.h"
#include "game/effects/ScreenEffects.h"
#include "game/hud/UI_Inventory.h"
#include "game/hud/UpdateUI.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SoundIds.h"

namespace game {

namespace {
constexpr int kDeathSound = 18;
// The death shake: magnitude, roughness, fade-in and fade-out seconds.
constexpr float kShakeMagnitude = 4.0f, kShakeRoughness = 4.0f, kShakeIn = 0.1f, kShakeOut = 3.0f;

// Gives burstCharacter a plain function to call for each pixel; it only forwards to DeathEffect.
void spawnDeathPixel(const qb::Vec2& pos, float r, float g, float b) { DeathEffect::SpawnPixel(pos, r, g, b); }
}  // namespace

void PlayerInterac::StartMortal() { startRoutine(Mortal()); }

void PlayerInterac::awake() {
  // Published first, so code that looks up the instance finds this scene's character.
  Instance.set(this);
  heath = 100.0f;
  maxHeath = 100.0f;
  renderer_ = qb::Handle<qb::SpriteRenderer>(gameObject().getComponent<qb::SpriteRenderer>());
  if (qb::Light2D* glow = reviveGlow.get()) glow->setEnabled(false);
}

void PlayerInterac::showHealth() {
  // Only the uiInventory handle is tried here, without the fallback to the live inventory that die
  // has; with no handle or no slider the health still changes, unshown.
  if (uiInventory && uiInventory->slider) uiInventory->slider->setValue(heath);
}

// With 30 health, a hit of 50 gives -20, which is clamped to 0 and calls die once. A further hit
// finds wasAlive false, ends at 0 again and does nothing more. A zero `dame` refreshes the slider
// but makes no flash, sound or rumble.
void PlayerInterac::Damage(float dame) {
  // Only the hit that takes the character from alive to 0 plays the death: a later hit on the
  // fallen (inactive) character would otherwise burst it and end the run a second time.
  const bool wasAlive = heath > 0.0f;
  heath -= dame;
  showHealth();
  if (wasAlive && dame > 0.0f) {
    const qb::Vec3 p = transform().position();
    ScreenEffects::playerHurt(qb::Vec2(p.x, p.y));
  }
  if (heath < 0.0f) heath = 0.0f;
  if (heath > 0.0f) {
    if (dame > 0.0f) {
      hurtSound();
      rumble::hurt();
    }
    return;
  }
  if (wasAlive) die();
}

void PlayerInterac::hurtSound() {
  // Lava and crowds hurt at every physics step: one cry per moment of pain, not a stutter.
  const double now = world().time().time;
  // The field starts at -1e9, so the first hit is always heard. After a cry at 10.0 s, one at 10.2
  // s is dropped without moving the mark, and one at 10.4 s sounds.
  if (now - lastHurtSound_ < kHurtSoundGap) return;
  lastHurtSound_ = now;
  AudioManager::play(sound::Hurt);
}

void PlayerInterac::die() {
  if (AudioManager::instance) AudioManager::instance->PlayID(kDeathSound);
  rumble::death();
  const qb::Vec3 p = transform().position();
  burstCharacter(world().cosmeticRandom(), qb::Vec2(p.x, p.y), spawnDeathPixel);
  qb::CameraShake::shakeOnce(kShakeMagnitude, kShakeRoughness, kShakeIn, kShakeOut);
  UI_Inventory* inv = uiInventory ? uiInventory.get() : UI_Inventory::instance.get();
  if (inv) inv->EnableGameOver();
  // Comes last, once the position has been read and the effects and the game-over call have been
  // issued from a still active object.
  gameObject().setActive(false);
}

// Raising health above 0 makes the next fatal hit count as a death again, but this neither
// reactivates the object nor starts the invulnerability.
void PlayerInterac::SetHeath(float heal) {
  heath += heal;
  showHealth();
}

qb::Routine PlayerInterac::Mortal() {
  loop = true;
  const float step = kBlinkStep;
  qb::Color colour = renderer_ ? renderer_->color : qb::Color(1.0f);
  gameObject().setLayer(kInvulnerableLayer);
  if (qb::Light2D* glow = reviveGlow.get()) glow->setEnabled(true);
  if (renderer_) renderer_->outline = reviveOutline;
  bool rising = true;
  // The delayed call is what ends the loop below, which has no time limit of its own. The string
  // must match the operation name in registerClass.
  invoke("DisableMortal", kInvulnerableSeconds);
  // Only the opacity blinks: the sprite's tint belongs to the hurt flash.
  auto apply = [this, &colour] {
    if (renderer_) renderer_->color.a = colour.a;
  };
  // From full opacity the first pass only turns `rising` off. Each later pass takes 0.1 off every
  // 0.025 s, so a fade lasts about 0.25 s; once alpha reaches 0 or less, the same pass turns round
  // and adds the first step back.
  while (loop) {
    if (colour.a > 0.0f && !rising) {
      colour.a -= step;
      apply();
    } else {
      rising = true;
    }
    if (rising) {
      if (colour.a < 1.0f) {
        colour.a += step;
        apply();
      } else {
        rising = false;
      }
    }
    // The loop flag is tested straight after this wait, so once DisableMortal has cleared it no
    // further blink step overwrites the restored opacity.
    co_await qb::wait(kBlinkInterval);
  }
}

void PlayerInterac::DisableMortal() {
  gameObject().setLayer(kPlayerLayer);
  if (qb::Light2D* glow = reviveGlow.get()) glow->setEnabled(false);
  if (renderer_) {
    renderer_->color.a = 1.0f;
    renderer_->outline.a = 0.0f;
  }
  loop = false;
}

void PlayerInterac::EnableSellecting() {
  if (isNPC)
    if (UpdateUI* panel = UpdateUI::instance.get()) panel->TurnOnUI();
  // One press starts one selection: lockClick then blocks further presses until onTriggerExit
  // clears it. The NPC branch above has no such lock, and both can run on one press.
  if (enableSellecting && isItem && !lockClick) {
    if (uiInventory) {
      uiInventory->isPicking = true;
      uiInventory->StartSelecting();  // the slots blink until one is tapped
    }
    lockClick = true;
  }
}

void PlayerInterac::onTriggerEnter(qb::Collider& other) {
  if (other.gameObject().compareTag("Item") || other.gameObject().compareTag("NPC")) reach_.enter(other);
}

// Sets the flags again on each call while contact lasts. With several weapons in reach, the one
// reported last is the collider the inventory holds.
void PlayerInterac::onTriggerStay(qb::Collider& other) {
  if (other.gameObject().compareTag("NPC")) {
    if (uiInventory) uiInventory->SetPickPower(1, 0);
    isNPC = true;
  }
  if (other.gameObject().compareTag("Item")) {
    enableSellecting = true;
    if (uiInventory) {
      uiInventory->SetPickPower(1, 0);
      uiInventory->collider = qb::Handle<qb::Collider>(&other);
    }
    isItem = true;
  }
}

void PlayerInterac::onTriggerExit(qb::Collider& other) {
  const bool npc = other.gameObject().compareTag("NPC");
  const bool item = other.gameObject().compareTag("Item");
  // Other tags never entered reach_, so they must not be taken out of it.
  if (!npc && !item) return;
  if (!reach_.leave(other)) return;  // still overlapping another of the character's colliders
  if (npc) {
    isNPC = false;
    if (uiInventory) uiInventory->SetPickPower(0, 1);
  }
  if (item) {
    if (uiInventory) {
      uiInventory->SetPickPower(0, 1);
      uiInventory->isPicking = false;
      uiInventory->ResetOpacitySlot();
    }
    isItem = false;
    enableSellecting = false;
    lockClick = false;
  }
}

// Drops the open pairs, so contacts from before the object was switched off do not count when it
// comes back.
void PlayerInterac::onDisable() { reach_.clear(); }

// Health is not among the fields: awake sets it to 100.
void PlayerInterac::registerClass(qb::ComponentRegistry& r) {
  r.add<PlayerInterac>("PlayerInterac")
      .field("uiInventory", &PlayerInterac::uiInventory)
      .field("reviveGlow", &PlayerInterac::reviveGlow)
      .field("reviveOutline", &PlayerInterac::reviveOutline)
      .op("Damage", &PlayerInterac::Damage)
      .op("SetHeath", &PlayerInterac::SetHeath)
      .op("DisableMortal", &PlayerInterac::DisableMortal)
      .op("EnableSellecting", &PlayerInterac::EnableSellecting)
      .op("StartMortal", &PlayerInterac::StartMortal);
}

}  // namespace game
