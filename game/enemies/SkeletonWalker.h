#pragma once
// The behaviour both skeleton classes share, written once (the classes differ only in their
// SkeletonNumbers): it rises in place, then turns toward
// the character and walks at it; it strikes 0.4 s after the character's body touches its
// trigger area, wherever the character then is; it crumbles by itself 10 s after it appeared.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/enemies/EnemyConventions.h"
#include "game/enemies/IDamageable.h"
#include "game/player/Player.h"

namespace game {

/// The numbers in which the two skeleton classes differ.
struct SkeletonNumbers {
  /// Health at creation, and the self-damage of Killme, health points.
  float startHeath;
  /// Range of the sideways push on the character (whole numbers, both ends included), force units.
  int pushLo, pushHi;
  /// Upward push on the character, force units.
  float pushUp;
};

/// Timings and constants shared by every skeleton.
struct SkeletonTimings {
  /// Seconds of rising in place before walking.
  static constexpr float kRise = 0.683f;
  /// Seconds from creation to the skeleton's own crumbling.
  static constexpr float kLifetime = 10.0f;
  /// Seconds of attack cooldown after each contact, and from contact to the blow.
  static constexpr float kCooldown = 1.0f;
  static constexpr float kWindup = 0.4f;
  /// Walking speed, units per second.
  static constexpr float kSpeed = 0.5f;
  /// Half turn used for facing left, degrees.
  static constexpr float kHalfTurn = 180.0f;
  /// Damage of one blow, health points.
  static constexpr float kDame = 5.0f;
  /// Death burst: 10..24 dark grey pixels; the camera shake.
  static constexpr int kBurstLo = 10, kBurstHi = 24;
  static constexpr qb::Color kBurstColour{0.2f, 0.2f, 0.2f, 1.0f};
  static constexpr enemy::Shake kShake{6.0f, 6.0f, 0.0f, 1.0f};
};

template <class S>
struct SkeletonWalker {
  using T = SkeletonTimings;

  static void start(S& s) {
    s.animator = qb::Handle<qb::Animator>(s.gameObject().template getComponent<qb::Animator>());
    s.invoke("EnableWalk", T::kRise);
    s.invoke("Killme", T::kLifetime);
  }

  static void enableWalk(S& s) {
    s.walk = true;
    if (s.animator) s.animator->setBool("rise", true);
  }

  static void fixedUpdate(S& s) {
    if (!s.walk) return;
    if (Player* p = Player::Instance.get())
      enemy::turnToward(s.transform().position().x, p->transform().position().x, s.movingRight, [&] { s.flip(); });
    s.vec = enemy::walkForward(s.transform(), T::kSpeed, qb::Time::kFixedStep);
  }

  static void triggerStay(S& s, qb::Collider& other) {
    if (!enemy::isPlayerBody(other)) return;
    // The strike clip is cosmetic: it shows the wind-up; the blow itself is doATK's.
    if (enemy::startWindup(s, s.atkAllow, T::kCooldown, T::kWindup) && s.animator) s.animator->setTrigger("strike");
  }

  static void doATK(S& s) {
    s.damageable = enemy::playerReceiver();
    if (IDamageable* d = s.damageable.get()) d->Damage(s.dame);
    // h is drawn before anything else of the push; v is the class's constant.
    const int h = s.world().random().range(S::kNumbers.pushLo, S::kNumbers.pushHi);
    enemy::pushPlayer(s, s.transform().position().x, static_cast<float>(h), S::kNumbers.pushUp);
  }

  static void damage(S& s, float dame) {
    s.heath -= dame;
    if (s.setnum) enemy::showHitNumber(s.transform(), dame);
    // Removal waits for the end of the frame: a second blow in the same frame (or the 10 s
    // crumbling falling due in it) must not run the death a second time.
    if (s.heath > 0.0f || s.gameObject().destroyPending()) return;
    if (s.setnum) enemy::noteKill(s);  // a blow, not the crumbling
    const qb::Vec2 at = enemy::planePosition(s.transform());
    enemy::playSound(enemy::kDeathSound);
    enemy::spawnBurst(s.world(), at, T::kBurstLo, T::kBurstHi, T::kBurstColour);
    enemy::shakeCamera(T::kShake);
    if (const qb::Template* remains = s.remains.get())
      s.world().instantiate(*remains, s.transform().position(), s.transform().eulerAngles());
    s.world().destroy(&s.gameObject());
  }

  static void killme(S& s) {
    s.setnum = false;
    s.Damage(S::kNumbers.startHeath);
  }

  /// Registers a skeleton class under `name`: the crumbling remains as data, the operations that
  /// delayed calls use, and flip.
  static void registerClass(qb::ComponentRegistry& registry, const std::string& name) {
    registry.template add<S>(name)
        .field("remains", static_cast<qb::TemplateRef S::*>(&S::remains))
        .op("EnableWalk", &S::EnableWalk)
        .op("Killme", &S::Killme)
        .op("EnAtk", &S::EnAtk)
        .op("doATK", &S::doATK)
        .op("EnAir", &S::EnAir)
        .op("flip", &S::flip);
  }
};

/// The fields and operations of a skeleton class `Self` (which adds only its kNumbers).
template <class Self>
class SkeletonBody : public qb::Component, public IDamageable {
 public:
  /// The skeleton's animation state machine, fetched before the first frame.
  qb::Handle<qb::Animator> animator;
  /// The rise is over and the skeleton walks.
  bool walk = false;
  /// Damage of one blow, health points.
  float dame = SkeletonTimings::kDame;
  /// Facing.
  bool movingRight = true;
  /// The last walking step in the skeleton's own frame, world units.
  qb::Vec3 vec{0.0f};
  /// Hits show a floating damage number.
  bool setnum = true;
  /// The character's receiver, looked up at each blow.
  qb::Handle<IDamageable> damageable;
  /// The melee latch: a wind-up may start.
  bool atkAllow = true;
  /// What is left on the floor at the death (a crumbling pile; scene data, may be empty).
  qb::TemplateRef remains;

  /// Takes `dame` health points; at 0 or less the skeleton dies (sound 19, dark grey pixels,
  /// a shake) and is removed. No dead flag: every call counts.
  void Damage(float amount) override { Walker::damage(self(), amount); }
  /// The rise is over: walk, and tell the animation.
  void EnableWalk() { Walker::enableWalk(self()); }
  /// The end of the skeleton's life: its full starting health as damage, without a number.
  void Killme() { Walker::killme(self()); }
  /// Re-arms the melee latch.
  void EnAtk() { atkAllow = true; }
  /// The blow: damages and pushes the character wherever it now is.
  void doATK() { Walker::doATK(self()); }
  /// Gives the character's air control back.
  void EnAir() { enemy::restorePlayerAirControl(); }
  /// Faces the other way (half turn of 180 degrees about the vertical axis).
  void flip() { enemy::flip(transform(), movingRight, SkeletonTimings::kHalfTurn); }
  /// Health left, health points.
  float currentHeath() const { return heath; }

  void start() override { Walker::start(self()); }
  void fixedUpdate() override { Walker::fixedUpdate(self()); }
  void onTriggerStay(qb::Collider& other) override { Walker::triggerStay(self(), other); }

 private:
  using Walker = SkeletonWalker<Self>;
  friend struct SkeletonWalker<Self>;
  Self& self() { return static_cast<Self&>(*this); }
  float heath = Self::kNumbers.startHeath;
};

}  // namespace game
