/*
 * Runs the character as a small state machine stepped by fixedUpdate: input, state, move, power
 * move, animation, facing, in that order. The states are 0 dodging, 1 standing, 2 running, 3
 * rising, 4 falling, 6 and 7 boosted while rising or falling, and 8 dodge just ended. A ground
 * dodge also runs as a timed routine beside the steps, and delayed calls end it and lift its lock.
 * The trigger callbacks work apart from this and switch platforms between solid and passable.
 */
#include "game/player/Player.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AppSettings.h"
#include "engine/render/CameraFollowZoom.h"
#include "engine/ui/OnScreenJoystick.h"
#include "game/player/CharacterController2D.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SoundIds.h"

namespace game {

namespace {
// Input thresholds of the movement controller.
constexpr float kRunThreshold = 0.35f;     // |horizontal| beyond this runs
constexpr float kJumpThreshold = 0.35f;    // vertical at or above this jumps
constexpr float kDropThreshold = -0.5f;    // joystick vertical at or below this drops through
// Between -0.5 and 0.5, and not at rest, CheckAndSetState leaves the state as it was, which avoids
// flicker at small speeds.
constexpr float kMovingVertically = 0.5f;  // |vy| beyond this is rising or falling, units/s
// Camera framing widths handed to the follow-zoom control, world units.
constexpr float kIdleFraming = 4.0f;
constexpr float kActiveFraming = 200.0f;
}  // namespace

Player::Player() {
  runspeed = 5.0f;
  downHeadSpeed = 10.0f;
}

void Player::awake() { Instance.set(this); }

void Player::start() {
  // The field starts at 0, which means dodging and would be held by CheckAndSetState, so a
  // standing state has to be set first.
  state = 1;
  body_ = qb::Handle<qb::Rigidbody>(gameObject().getComponent<qb::Rigidbody>());
  controller = qb::Handle<CharacterController2D>(gameObject().getComponent<CharacterController2D>());
  animator_ = qb::Handle<qb::Animator>(gameObject().getComponent<qb::Animator>());
  if (!body_) qb::log::error("Player on '", gameObject().name(), "': no Rigidbody on the object");
  if (!controller) qb::log::error("Player on '", gameObject().name(), "': no CharacterController2D on the object");
  qb::AppSettings::get().neverSleep = true;
}

float Player::verticalVelocity() const { return body_ ? body_->velocity().y : 0.0f; }

void Player::addForce(const qb::Vec2& f) {
  if (body_) body_->addForce(f);
}

void Player::setFacingRotation(const qb::Vec3& euler) {
  // Writing an unchanged rotation would still count as moving the object (a teleport of the body
  // that drops its drawn interpolation), so only real changes are written.
  if (transform().localEulerAngles() != euler) transform().setEulerAngles(euler);
}

// The order matters: PowerAction needs the state of this step, and AnimationSet must follow it to
// see a state of 0, 6 or 7 before the next CheckAndSetState can replace it.
void Player::fixedUpdate() {
  JoysHor = joystick ? joystick->horizontal() : 0.0f;
  // With UseSepControll on, JoysVer keeps what JumpButton wrote since the last step; otherwise the
  // joystick's value replaces it.
  if (!UseSepControll) JoysVer = joystick ? joystick->vertical() : 0.0f;
  joystickControll();
  CheckAndSetState();
  if (controller) controller->Move(HorMove * qb::Time::kFixedStep, jump);
  // Both requests last for one step. Without this clearing, a single press of the jump button
  // would go on asking for jumps while UseSepControll is on.
  JoysVer = 0.0f;
  jump = false;
  if (isPower) PowerAction();
  AnimationSet();
  // Temp remembers the last direction of travel, so the character keeps facing that way when it
  // stops. While it is still 0 the rotation is left as placed.
  if (HorMove != 0.0f) Temp = HorMove;
  if (!Dodging) currentEulerAngles.z = 0.0f;
  if (Temp > 0.0f) setFacingRotation(qb::Vec3(0.0f, 0.0f, currentEulerAngles.z));
  else if (Temp < 0.0f) setFacingRotation(qb::Vec3(0.0f, 180.0f, currentEulerAngles.z));
}

// Held keys override the joystick, and the later test wins: A with D goes right, W with S goes
// down. HorMove is full run speed or nothing, so a stick at 0.4 and one at 1 run equally fast.
void Player::joystickControll() {
  if (auto* in = world().subsystem<qb::InputSystem>()) {
    if (in->keyHeld("A")) JoysHor = -1.0f;
    if (in->keyHeld("D")) JoysHor = 1.0f;
    if (in->keyHeld("W")) JoysVer = 1.0f;
    if (in->keyHeld("S")) JoysVer = -1.0f;
    if (in->keyHeld("space") && !lockPower && !lockPower2) isPower = true;
  }
  if (JoysHor > kRunThreshold) HorMove = runspeed;
  else if (JoysHor < -kRunThreshold) HorMove = -runspeed;
  else HorMove = 0.0f;
  // In the air jumpLock allows one request until Ground is true again. A request also turns air
  // steering back on, even if the mover then refuses the jump.
  if (JoysVer >= kJumpThreshold && !jumpLock) {
    jump = true;
    if (controller) controller->m_AirControl = true;
    jumpLock = true;
  }
  if (Ground) jumpLock = false;
  if (vcam) vcam->targetWidth = (JoysHor == 0.0f && JoysVer == 0.0f) ? kIdleFraming : kActiveFraming;
}

// Vertical speed is tested last and so overrides standing and running: at -0.6 the state is 4
// whatever HorMove is. lockPower is released before the early return, so it can clear during a
// dodge too; lockPower2 is what still refuses a new power move then.
void Player::CheckAndSetState() {
  if (controller) Ground = controller->MyGround;
  const float vy = verticalVelocity();
  if (vy == 0.0f) lockPower = false;
  if (state == 0) return;  // the dodge holds the state until CheckisDodge ends it
  if (Ground) state = HorMove != 0.0f ? 2 : 1;
  if (vy < -kMovingVertically) state = 4;
  else if (vy > kMovingVertically) state = 3;
}

void Player::PowerAction() {
  if (state == 2) {
    // With air steering off, Move cannot ease away the sideways push while the character is off
    // the ground. CheckisDodge turns it on again.
    if (controller) controller->m_AirControl = false;
    // For HorMove 5 and a DoddgeBoost of 100 the push is (50, 250).
    addForce(qb::Vec2(HorMove * 0.1f * static_cast<float>(DoddgeBoost), static_cast<float>(DoddgeBoost + 150)));
    isPower = false;
    state = 0;
    lockPower = true;
    Dodging = true;
    AudioManager::play(sound::Roll);
    startRoutine(DoDodge());
  }
  if (state == 3 || state == 4) {
    // Turns 3 into 6 and 4 into 7, the two values AnimationSet looks for to start the air roll.
    state += 3;
    addForce(qb::Vec2(HorMove * 10.0f, static_cast<float>(jumpBoost)));
    AudioManager::play(sound::AirBoost);
    lockPower = true;
    isPower = false;
  }
  // Any other state: the request waits for the first step that can carry it out.
}

// Every 0.02 s this tilts the character by its vertical speed: with downHeadSpeed 10, a speed of 4
// gives 40 degrees and -12 is held at -90. The y angle follows the same rule as in fixedUpdate, so
// the two do not turn the character against each other.
qb::Routine Player::DoDodge() {
  while (Dodging) {
    lockPower2 = true;
    currentEulerAngles = qb::Vec3(0.0f, 0.0f, verticalVelocity() * downHeadSpeed);
    if (Temp != 0.0f) currentEulerAngles.y = Temp > 0.0f ? 0.0f : 180.0f;
    currentEulerAngles.z = std::clamp(currentEulerAngles.z, -90.0f, 90.0f);
    setFacingRotation(currentEulerAngles);
    // The delay lets the roll leave the ground first, since Ground may still be true when the
    // dodge begins. Each pass schedules another check, so one that finds the character in the air
    // is followed by later ones.
    invoke("CheckisDodge", 0.3f);
    co_await qb::wait(0.02f);
  }
}

// Does nothing in the air. On the ground it does not test Dodging, so a call outside a dodge also
// takes full effect: steering returns, state 8 frees CheckAndSetState, and the power lock holds
// for another 0.5 s.
void Player::CheckisDodge() {
  if (!Ground) return;
  if (controller) controller->m_AirControl = true;
  Dodging = false;
  lockPower2 = true;
  state = 8;
  addForce(qb::Vec2(HorMove * 4.0f, 0.0f));
  setFacingRotation(qb::Vec3(0.0f, transform().eulerAngles().y, 0.0f));
  invoke("UnlockPower2", 0.5f);
}

void Player::UnlockPower2() { lockPower2 = false; }

void Player::DisableRollingAir() {
  if (animator_) animator_->setBool("lockFalling", false);
}

// The flags are rewritten each step, so at most one of the four is true, and none in states 1, 6,
// 7 and 8.
void Player::AnimationSet() {
  if (!animator_) return;
  animator_->setBool("WEE", state == 0);
  animator_->setBool("move", state == 2);
  animator_->setBool("jump", state == 3);
  animator_->setBool("fall", state == 4);
  if (state == 6 || state == 7) {
    animator_->setTrigger("RollingAir");
    animator_->setBool("lockFalling", true);
    invoke("DisableRollingAir", 0.517f);
  }
}

void Player::Power() {
  if (!lockPower && !lockPower2) isPower = true;
}

void Player::JumpButton() { JoysVer = 1.0f; }

void Player::onTriggerEnter(qb::Collider& other) {
  if (other.gameObject().compareTag("PlatUpDown")) platforms_.enter(other);
}

// Making the platform's first collider a trigger stops it from blocking the body. This happens
// when the stick is pushed down, or when the character rises faster than 0.5 from below.
void Player::onTriggerStay(qb::Collider& other) {
  if (!other.gameObject().compareTag("PlatUpDown")) return;
  const float vy = verticalVelocity();
  // The joystick itself, whatever UseSepControll says: the keyboard does not drop through.
  const bool pushedDown = joystick && joystick->vertical() <= kDropThreshold;
  if (pushedDown || (vy > kMovingVertically && !Ground)) {
    qb::log::debug("Player: passing a platform at vertical velocity ", vy);
    if (auto* first = other.gameObject().getComponent<qb::Collider>()) first->setTrigger(true);
  }
}

void Player::onTriggerExit(qb::Collider& other) {
  if (!other.gameObject().compareTag("PlatUpDown")) return;
  if (!platforms_.leave(other)) return;  // another of the character's colliders still overlaps it
  // The platform turns solid only after the last overlap ends; doing so earlier would catch the
  // character halfway through.
  if (auto* first = other.gameObject().getComponent<qb::Collider>()) first->setTrigger(false);
}

void Player::onDisable() { platforms_.clear(); }

// The delayed calls find their methods by these operation names, so a renamed entry must be
// changed in its invoke call as well.
void Player::registerClass(qb::ComponentRegistry& r) {
  r.add<Player>("Player")
      .field("joystick", &Player::joystick)
      .field("downHeadSpeed", &Player::downHeadSpeed)
      .field("runspeed", &Player::runspeed)
      .field("jumpBoost", &Player::jumpBoost)
      .field("DoddgeBoost", &Player::DoddgeBoost)
      .field("vcam", &Player::vcam)
      .op("Power", &Player::Power)
      .op("JumpButton", &Player::JumpButton)
      .op("CheckisDodge", &Player::CheckisDodge)
      .op("UnlockPower2", &Player::UnlockPower2)
      .op("DisableRollingAir", &Player::DisableRollingAir);
}

}  // namespace game
