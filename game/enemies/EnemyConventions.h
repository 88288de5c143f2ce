#pragma once
// What every enemy kind does the same way, as small free pieces each enemy class calls with its
// own numbers: recognising the character, facing and turning, walking, the melee wind-up, the
// push that knocks the character back, the floating number of a hit and the parts of a death
// (sound, pixel bursts, camera shake, dreams). Enemy classes keep their own fields; nothing here
// is a base class.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/enemies/IDamageable.h"

namespace qb {
class Collider;
class GameObject;
class Transform;
class World;
}  // namespace qb

namespace game::enemy {

/// Sound of an enemy's death.
inline constexpr int kDeathSound = 19;
/// Seconds the character goes without air control after a push.
inline constexpr float kAirControlSeconds = 0.5f;

/// A one-shot camera shake: strength, roughness, fade-in and fade-out seconds.
struct Shake {
  float magnitude = 0.0f;
  float roughness = 0.0f;
  float fadeIn = 0.0f;
  float fadeOut = 0.0f;
};

/// Whether a collider is the character's body: its object is tagged "Player" and the collider is
/// solid. (Tags sit on objects here, so the character's reach area carries the tag too; enemies
/// react to the body alone.)
bool isPlayerBody(const qb::Collider& other);

/// The facing flip: the rotation about the vertical axis becomes `halfTurnDeg` (180 or -180)
/// when `movingRight` is true and 0 when it is false; then `movingRight` inverts. The other two
/// angles are kept.
void flip(qb::Transform& t, bool& movingRight, float halfTurnDeg);

/// Turning toward a point: flips when the target's x (world units) is left of `selfX` while
/// facing right, then when it is right of `selfX` while facing left. An equal x turns nothing.
/// `doFlip` is the enemy's own flip (it inverts `movingRight`).
template <class F>
void turnToward(float selfX, float targetX, const bool& movingRight, F&& doFlip) {
  if (targetX < selfX && movingRight) doFlip();
  if (targetX > selfX && !movingRight) doFlip();
}

/// Walks along the object's own right axis by `speed` (units/s) x `seconds`; returns the step
/// in the object's own frame.
qb::Vec3 walkForward(qb::Transform& t, float speed, float seconds);

/// The melee wind-up: when `atkAllow` is true it becomes false and the enemy's own operations
/// "EnAtk" (re-arm) and "doATK" (the blow) are scheduled `cooldown` and `windup` seconds on.
/// Returns whether a wind-up began.
bool startWindup(qb::Component& self, bool& atkAllow, float cooldown, float windup);

/// The character's receiver (on the object of Player::Instance), or empty without a character.
qb::Handle<IDamageable> playerReceiver();

/// The knock-back after a blow: clears the character's air control, schedules the enemy's own
/// "EnAir" 0.5 s on, and adds one force (kg x units/s^2) of +h to the right when the
/// character's x is greater than `enemyX`, else -h (an equal x pushes left), and v up.
/// Nothing happens without a character.
void pushPlayer(qb::Component& self, float enemyX, float h, float v);

/// Gives the character's air control back (the enemies' "EnAir").
void restorePlayerAirControl();

/// The floating number of a hit: `dame` shown rising from the object's position.
void showHitNumber(const qb::Transform& t, float dame);

/// Plays a sound of the scene's sound table (nothing when the scene has none).
void playSound(int id);
/// Plays a sound at a pitch (1 as recorded).
void playSound(int id, float pitch);

/// The bestiary's own voices in the sound table.
inline constexpr int kSoundWitchCast = 34, kSoundFireballBurst = 35, kSoundPlantSnap = 36, kSoundAntBite = 37,
                     kSoundBulbCharge = 38, kSoundBulbBurst = 39, kSoundGreenGuyLeap = 40, kSoundGhostSummon = 41,
                     kSoundLava = 42, kSoundFuse = 43;

/// A burst a..b of death pixels of one colour at `pos`: pixels are spawned while the count so
/// far is below a fresh whole number from a to b (drawn from the cosmetic stream before every
/// pixel). Returns the number spawned.
int spawnBurst(qb::World& world, qb::Vec2 pos, int a, int b, const qb::Color& colour);

/// Shakes the camera once (nothing when the scene has no camera shaker).
void shakeCamera(const Shake& s);

/// Drops `count` dreams at `pos`, unrotated; returns how many were placed (0 when the scene's
/// item registry names no dream).
int dropDreams(qb::World& world, qb::Vec2 pos, int count);

/// A loop a..b of dreams (drawn from the play stream, like a burst); returns how many.
int dropDreamLoop(qb::World& world, qb::Vec2 pos, int a, int b);

/// The object's position in the plane.
qb::Vec2 planePosition(const qb::Transform& t);

/// One burst of a death: a..b pixels (both ends included) of one colour.
struct Burst {
  int lo = 0, hi = 0;
  qb::Color colour{1.0f, 1.0f, 1.0f, 1.0f};
};

/// How a kind dies: its bursts in order, its shake, and its dreams (a fixed count when
/// dreamLo == dreamHi and `dreamLoop` is false, else a loop dreamLo..dreamHi).
struct DeathLook {
  const Burst* bursts = nullptr;
  int burstCount = 0;
  Shake shake;
  int dreamLo = 0, dreamHi = 0;
  bool dreamLoop = false;
  /// The shake comes after the dreams (the light bulb's order).
  bool shakeLast = false;
};

/// Tells the run history of a kill by the character (the enemy's class names its kind).
void noteKill(const qb::Component& self);

/// The death sequence of an enemy with a dead flag: sound 19, the bursts, the shake and the
/// dreams in the kind's order, what the kind leaves behind (its death animation, may be empty)
/// at its pose, the flag set, the object removed. Nothing when already dead.
void die(qb::Component& self, bool& isdead, const DeathLook& look, const qb::TemplateRef& remains);

/// The hit sequence of an enemy with a dead flag: nothing when dead; else health down by
/// `dame`, the floating number, and the death at 0 or less. A white flash shows the hit.
void takeHit(qb::Component& self, float& heath, bool& isdead, float dame, const DeathLook& look,
             const qb::TemplateRef& remains);

/// A brief white flash of the object's own sprite, the hit's feedback.
void flashHit(qb::Component& self);

/// Whether an object is the character or one of its own parts (its weapon pivot and the like).
bool partOfCharacter(const qb::GameObject& go);

/// The character's position, or nullptr without a character.
const qb::Transform* playerTransform();

/// Whether a point (world units) shows in the main camera's view: an enemy that fights from afar
/// starts an attack only where the player can see it coming. True when the world has no camera.
bool inView(qb::World& world, qb::Vec2 at);

/// The solid collider that a projectile at `at` (world units) moving at `velocity` (world units
/// per second) meets first over the coming physics step, its path lengthened by `reach` (its own
/// half size, world units), on the Terrain and, with `platforms`, the Platform layer; empty
/// unless that collider's object wears `tag` or `orTag`. A fast projectile thus meets a thin
/// wall it would cross between two steps.
qb::RaycastHit sceneryAhead(qb::World& world, qb::Vec2 at, qb::Vec2 velocity, float reach, bool platforms,
                            const char* tag, const char* orTag = nullptr);

}  // namespace game::enemy
