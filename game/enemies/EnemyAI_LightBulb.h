#pragma once
// The light bulb: a small floating enemy that never hurts the character directly. It drifts
// by pushing itself sideways at random; once its eye box sees the character it pushes toward
// it more often; while the character's body stays in its area it glows brighter step by step
// (its own light shows the charge) until it bursts in a flash that floods the whole scene
// through the global light, dying in it. Weapons can destroy it first, without the flash.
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
class Light2D;
class Rigidbody;
}  // namespace qb

namespace game {

class EnemyAI_LightBulb : public qb::Component, public IDamageable {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// States.
  static constexpr int kRoam = 1, kFollow = 2, kCharge = 3;
  /// Charge: seconds per step and light gained per step; the flash at this intensity.
  static constexpr float kChargeWait = 0.1f;
  static constexpr float kChargeStep = 0.2f;
  static constexpr float kBurstAt = 3.0f;
  /// The global light's flash, and the glow lost per push while not charging.
  static constexpr int kFlash = 20;
  static constexpr float kDim = 0.3f;

  qb::Handle<qb::Rigidbody> rb;
  qb::Handle<qb::Animator> animator;
  int heath = 10;
  /// Centre of the eye box (scene data).
  qb::Handle<qb::GameObject> eyePos;
  /// What the eye box sees (scene data: the character's layer).
  qb::LayerMask layerMask;
  /// Width and height of the eye box, world units.
  qb::Vec2 WH{1.0f, 3.0f};
  /// Game time after which the next action may happen, seconds.
  float timer = 0.0f;
  int state = kRoam;
  /// The character is in the area; the eye box is not consulted.
  bool locker = false;
  /// Its own light; the intensity is the charge (scene data).
  qb::Handle<qb::Light2D> mylight;
  bool m_FacingRight = true;
  bool isdead = false;
  /// What is left at the death: its death animation (scene data, may be empty).
  qb::TemplateRef remains;

  /// Shows the number first, then takes the amount cut to a whole number (toward zero).
  void Damage(float dam) override;
  /// The death: sound, white pixels, one dream, removal, a shake. Once.
  void ImDead();
  /// One push left or right at random (40 to 70 force units).
  void RandomMove();
  /// One push toward the character (30 to 50 force units).
  void FollowPlayer();
  /// Fires the trigger "Move" and waits 0.3 s.
  qb::Routine MoveAnimaton();
  /// Half turn about the vertical axis, relative to the current rotation.
  void Flip();

  void start() override;
  void fixedUpdate() override;
  void onTriggerStay(qb::Collider& other) override;
  void onTriggerExit(qb::Collider& other) override;

 private:
  float intensity() const;
  void setIntensity(float v);
  void dimAfterPush();
};

}  // namespace game
