#pragma once
// The green guy: a ground enemy with three moods. Alone it patrols, walking and pausing for
// random spells, turning at random and back at ledges and walls. When its sight ray finds the
// character within 8 units straight ahead it charges at 2 or 3 units/s and, with the character
// 2.5 units or more away and its leap ready, leaps. Having caught up it stands for a few seconds,
// then patrols again. It hurts by touch, twice as hard between a leap and the leap's recharge.
// The only enemy that thinks every frame.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "game/enemies/IDamageable.h"

namespace qb {
class Collider;
class ComponentRegistry;
class GameObject;
class Rigidbody;
}  // namespace qb

namespace game {

class GreenGuy_AI : public qb::Component, public IDamageable {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Length of the sight ray, world units; the leap needs the character this far or more in x.
  static constexpr float kSight = 8.0f;
  static constexpr float kLeapDistance = 2.5f;
  /// Patrol speed, units/s; the ledge probe's length and the wall probe's, world units.
  static constexpr float kPatrolSpeed = 0.5f;
  static constexpr float kLedgeProbe = 0.5f;
  static constexpr float kWallProbe = 0.1f;
  /// Within this distance in x of the character the chase stops, world units.
  static constexpr float kArrive = 0.2f;
  /// Half turn for facing left, degrees.
  static constexpr float kHalfTurn = -180.0f;

  float heath = 65.0f;
  /// Walking speed, units per second.
  float speed = kPatrolSpeed;
  /// Walks this frame.
  bool move = true;
  bool movingRight = true;
  /// The character has been seen: charging or chasing.
  bool playerFounded = false;
  qb::Handle<qb::Animator> animator;
  /// The point ledges and walls ahead are probed from (scene data).
  qb::Handle<qb::GameObject> groundDetection;
  /// What the sight ray sees; any hit counts as the character (scene data: the Player layer).
  qb::LayerMask layerMask;
  /// Seen, and not back to patrolling since.
  bool firstTime = false;
  /// The character's position, copied every frame.
  qb::Vec3 playerPos{0.0f};
  qb::Handle<qb::Rigidbody> rb;
  /// A return to patrolling may be scheduled.
  bool checkFirstTime = true;
  qb::Handle<IDamageable> damageable;
  /// The force of the last leap.
  qb::Vec2 force{0.0f};
  /// A leap is ready.
  bool jumpSkill = true;
  bool isdead = false;
  /// What is left at the death: its death animation (scene data, may be empty).
  qb::TemplateRef remains;
  /// Latch for giving the character's air control back.
  bool enableAirControll = true;
  /// Touch-attack latch.
  bool attackAllow = true;
  /// Damage of the last touch.
  float dame = 0.0f;

  void Damage(float dame) override;
  /// The patrol: walk and pause in turn, turning at random, until the character is seen.
  qb::Routine AutoChangeWay();
  /// The charge, every frame with sight.
  void doActtack();
  void AnimationSet();
  void enableJumpSkill() { jumpSkill = true; }
  void EnableATK() { attackAllow = true; }
  /// Gives the character's air control back; true (unused).
  bool EnableAirControll();
  /// EnableAirControll as the delayed call runs it.
  void enableAirControllCall() { EnableAirControll(); }
  /// Back to patrolling, if the guy is standing.
  void normalMove();
  void flip();

  void start() override;
  void update() override;
  void onTriggerStay(qb::Collider& other) override;

 private:
  /// Where the ledge and wall probes start: `groundDetection`, or the guy's own position.
  qb::Vec2 probePoint() const;
};

}  // namespace game
