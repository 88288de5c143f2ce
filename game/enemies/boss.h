#pragma once
// The last enemy of a run, alone in its hall: a giant that walks at the character, strikes twice
// or lunges when the character is in its reach, and from a distance dashes, jumps or (once it
// has levelled up) leaps and slams the floor with a shock ring. Below 600 health it grows from
// scale 2 to 3, hits harder and learns the slam. At 0 it freezes, plays its death, shows two
// messages and 14 s later takes the run home with its dreams banked.
//
// Its health bar is a slider of the scene (0 to 1000, starting full). Decisions run in the
// physics step; blows, unlocks and the ending are delayed calls; the dash decision, the growth
// and the slam are timed routines.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "game/enemies/EnemyConventions.h"
#include "game/enemies/IDamageable.h"

namespace qb {
class Animator;
class Collider;
class ComponentRegistry;
class Rigidbody;
class UiSlider;
}  // namespace qb

namespace game {

class boss : public qb::Component, public IDamageable {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Values of State.
  enum : int {
    kIdle = 0,
    kWalk = 1,
    kDoubleStrike = 2,
    kLunge = 3,
    kDash = 4,
    kJumpAttack = 5,
    kSlam = 6,
    kLevelUpPending = 666,
  };
  /// The animation's "state" while dead.
  static constexpr int kDeathAnim = 10;
  /// Health at creation and the level-up threshold, health points.
  static constexpr float kStartHeath = 1000.0f;
  static constexpr float kLevelUpBelow = 600.0f;
  /// Walking speed, units/s.
  static constexpr float kSpeed = 1.5f;
  /// Half turn used for facing left, degrees.
  static constexpr float kHalfTurn = 180.0f;
  /// Damage of one blow before the level-up, and of the shock ring always, health points.
  static constexpr float kBlowDame = 10.0f;
  static constexpr float kRingDame = 20.0f;
  /// The shock ring reaches a character farther than kRingNear and nearer than kRingFar (x only).
  static constexpr float kRingNear = 3.57f;
  static constexpr float kRingFar = 5.57f;
  /// Sounds: the sword's swish and the heavy blow.
  static constexpr int kSwordSound = 30;
  static constexpr int kHeavySound = 27;
  /// The landing and slam dust colour and the shake of both.
  static constexpr qb::Color kDustColour{0.3f, 0.3f, 0.3f, 1.0f};
  static constexpr enemy::Shake kShake{6.0f, 6.0f, 0.0f, 1.0f};
  /// Seconds from the death to the messages, and from the messages to the hub.
  static constexpr float kKillMeDelay = 6.0f;
  static constexpr float kHomeDelay = 8.0f;
  /// Build index of the hub.
  static constexpr int kHubScene = 4;
  /// The two messages of the ending.
  static constexpr const char* kMessage1 = "Congratulation !!";
  static constexpr const char* kMessage2 = "To be continute...";

  /// The boss's animation state machine and body, fetched at creation.
  qb::Handle<qb::Animator> animator;
  qb::Handle<qb::Rigidbody> rb;
  /// Facing.
  bool movingRight = true;
  /// The last walking step in the boss's own frame, world units.
  qb::Vec3 vec{0.0f};
  /// What the boss does (see the enum).
  int State = kWalk;
  /// The character's body while it stays in the melee reach, else empty.
  qb::Handle<qb::Collider> target;
  /// An action is running: decisions and turning wait.
  bool lockstate = false;
  /// The boss's health bar (scene data; range 0 to 1000).
  qb::Handle<qb::UiSlider> slider;
  /// The level-up has happened.
  bool trigger1 = false;
  /// Bonus damage per blow after the level-up, health points.
  int buffATK = 10;
  /// The boss is dead: all behaviour stops.
  bool lockAll = false;
  /// Exclusive upper end of the melee draw (4: lunge one time in three; 3 after the level-up).
  int maxRangeMeleATK = 4;
  /// The level-up is still to come.
  bool one = true;
  /// The slam's shock ring, a cosmetic effect laid on the floor at the impact (scene data; may be
  /// empty).
  qb::TemplateRef shockRing;

  /// The damage contract: takes `dame` health points, runs the level-up below 600 (once) and the
  /// death at 0 or less (again on every later hit), and always shows the floating number.
  void Damage(float dame) override;
  /// Locks the boss and schedules unlockState `time` seconds on.
  void InvolkToUnlock(float time);
  /// Back to walking, unlocked.
  void unlockState();
  /// Faces the other way (a half turn about the vertical axis); nothing while locked.
  void flip();
  /// One walking step forward (1.5 units/s over one physics step).
  void walking();
  /// One blow on the character in reach, by the state the boss is in now (and the landing dust
  /// of the jump attack).
  void MeleAtk();
  /// Waits `seccond1` seconds, then plays the sword's swish (`issword`) or the heavy blow.
  qb::Routine PlaySoundForState2(float seccond1, bool issword);
  /// The leaping slam: the impact with its dust and shock ring, the pause, then the charge with
  /// 15 blows.
  qb::Routine State6();
  /// The dash decision, repeated every 1 to 2.5 s until the boss dies.
  qb::Routine considerToDash();
  /// The level-up growth from scale 2 to 3 in 0.1 s steps.
  qb::Routine lvup();
  /// The ending: the first message, then the second 3 s later and the hub 8 s later.
  void KillMe();
  void textBox();
  void textBox2();
  /// Banks the run's dreams (bank plus the run's balance, saved) and loads the hub. Only the
  /// first call does anything: later ones were scheduled by hits on the dead boss.
  void MoveToPeaceLand();

  /// Health left, health points.
  float currentHeath() const { return heath; }
  /// The hub load has been asked for.
  bool leaving() const { return leaving_; }

  void awake() override;
  void start() override;
  void fixedUpdate() override;
  void onTriggerStay(qb::Collider& other) override;
  void onTriggerExit(qb::Collider& other) override;

 private:
  void setAnimState(int s);
  // Whether a collider's vertical extent meets the boss body's (boots to helm).
  bool withinHeight(const qb::Collider& other) const;
  float forwardX() const;
  void startAttack(int s);
  void throwDust(qb::Vec2 at, int count);
  void strikePlayer(float dame, float push);

  float heath = kStartHeath;
  bool leaving_ = false;
};

}  // namespace game
