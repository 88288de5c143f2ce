#pragma once
// The piranha plant: rooted, it never moves nor turns after its creation (half of the plants
// face the other way for good). When the character's body touches its area it snaps; the bite
// lands 0.4 s later wherever the character then is, and pushes it away from the plant. Each
// plant draws its own bite strength, 3 to 9, when it appears.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Template.h"
#include "game/enemies/IDamageable.h"

namespace qb {
class Collider;
class ComponentRegistry;
}  // namespace qb

namespace game {

class piranhaplant_AI : public qb::Component, public IDamageable {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Seconds of cooldown after a bite began, and from the snap to the bite.
  static constexpr float kCooldown = 1.0f;
  static constexpr float kWindup = 0.4f;

  float heath = 20.0f;
  /// Damage of one bite, drawn before the first frame.
  float dame = 0.0f;
  qb::Handle<qb::Animator> animator;
  qb::Handle<IDamageable> damageable;
  bool atkAllow = true;
  bool isdead = false;
  /// What is left at the death: its death animation (scene data, may be empty).
  qb::TemplateRef remains;

  void Damage(float dame) override;
  void EnAtk() { atkAllow = true; }
  /// The bite: damages and pushes the character wherever it now is.
  void doATK();
  void EnAir();
  float currentHeath() const { return heath; }

  void start() override;
  void onTriggerStay(qb::Collider& other) override;
};

}  // namespace game
