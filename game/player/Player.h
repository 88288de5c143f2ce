#pragma once
// The movement controller: turns the joystick, the on-screen buttons and the keyboard into the
// character's movement once per physics step. It decides the movement state, hands a horizontal
// move and a jump request to the ground mover, carries out the power move (a dodge roll on the
// ground, a rolling boost in the air), drives the animation parameters, faces the character
// along its travel, lets it pass "PlatUpDown" platforms and widens or narrows the camera.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "game/player/TriggerPairs.h"

namespace qb {
class Animator;
class CameraFollowZoom;
class Collider;
class ComponentRegistry;
class OnScreenJoystick;
class Rigidbody;
}  // namespace qb

namespace game {

class CharacterController2D;

class Player : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The single movement controller of the scene.
  static inline qb::SingleInstance<Player> Instance;
  /// When true the joystick's vertical axis never jumps: only the jump button or the keyboard do.
  static inline bool UseSepControll = false;

  Player();

  // ---- tuning (scene data) ----
  /// Source of the analogue input (the movement joystick).
  qb::Handle<qb::OnScreenJoystick> joystick;
  /// Degrees of tilt per unit of vertical speed (units/s) while dodging.
  float downHeadSpeed = 10.0f;
  /// Run speed command; the ground mover's target speed is runspeed x step x 10 (units/s).
  float runspeed = 5.0f;
  /// Whether the character stands still vertically (the mover's MyGround, copied every step).
  bool Ground = false;
  /// Dodge lock: set while dodging and for 0.5 s after the dodge ends (attacks are refused).
  bool lockPower2 = false;
  /// Vertical force of the air power (kg x units/s^2, continuous mode).
  int jumpBoost = 0;
  /// Strength of the ground dodge (kg x units/s^2, continuous mode).
  int DoddgeBoost = 0;
  /// Camera framing; may be empty.
  qb::Handle<qb::CameraFollowZoom> vcam;

  // ---- operations (buttons, delayed calls) ----
  /// Power button: requests the power move unless a lock holds.
  void Power();
  /// Jump button: the next physics step reads a jump request.
  void JumpButton();
  /// Ends a dodge when the character is on the ground (delayed call; also used on revival).
  void CheckisDodge();
  /// Clears the dodge lock (delayed call).
  void UnlockPower2();
  /// Clears the animation flag "lockFalling" (delayed call).
  void DisableRollingAir();

  // ---- steps of the physics step ----
  void joystickControll();
  void CheckAndSetState();
  void PowerAction();
  void AnimationSet();
  /// The timed routine of a ground dodge.
  qb::Routine DoDodge();

  // ---- engine hooks ----
  void awake() override;
  void start() override;
  void fixedUpdate() override;
  void onTriggerEnter(qb::Collider& other) override;
  void onTriggerStay(qb::Collider& other) override;
  void onTriggerExit(qb::Collider& other) override;
  void onDisable() override;

  // ---- read-only views for tests and other parts of the game ----
  int currentState() const { return state; }
  bool isDodging() const { return Dodging; }
  bool powerPending() const { return isPower; }
  bool powerLocked() const { return lockPower; }
  bool jumpLocked() const { return jumpLock; }
  float horizontalMove() const { return HorMove; }
  float facing() const { return Temp; }
  float verticalInput() const { return JoysVer; }

 private:
  void addForce(const qb::Vec2& f);
  float verticalVelocity() const;
  void setFacingRotation(const qb::Vec3& euler);

  qb::Handle<CharacterController2D> controller;
  qb::Handle<qb::Animator> animator_;
  float JoysVer = 0.0f;
  float JoysHor = 0.0f;
  int state = 0;
  bool jumpLock = false;
  float HorMove = 0.0f;
  bool jump = false;
  bool isPower = false;
  bool lockPower = false;
  bool Dodging = false;
  float Temp = 0.0f;
  qb::Vec3 currentEulerAngles{0.0f};
  qb::Handle<qb::Rigidbody> body_;
  TriggerPairs platforms_;  // open pairs with "PlatUpDown" platforms
};

}  // namespace game
