#pragma once
// The clothed skeleton: a tougher walker that hits the character harder (60 health; pushes 150..249 sideways, 150 up).
// It rises for 0.683 s, walks at the character, strikes 0.4 s after a touch and crumbles by
// itself 10 s after it appeared; the behaviour both skeletons share is SkeletonWalker's.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "game/enemies/IDamageable.h"
#include "game/enemies/SkeletonWalker.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class Skeleton_cloth_AI : public qb::Component, public IDamageable {
 public:
  /// Health, self-damage of Killme and the push on the character.
  static constexpr SkeletonNumbers kNumbers{60.0f, 150, 249, 150.0f};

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
  void Damage(float dame) override;
  /// The rise is over: walk, and tell the animation.
  void EnableWalk();
  /// The end of the skeleton's life: its full starting health as damage, without a number.
  void Killme();
  /// Re-arms the melee latch.
  void EnAtk();
  /// The blow: damages and pushes the character wherever it now is.
  void doATK();
  /// Gives the character's air control back.
  void EnAir();
  /// Faces the other way (half turn of 180 degrees about the vertical axis).
  void flip();
  /// Health left, health points.
  float currentHeath() const { return heath; }

  void start() override;
  void fixedUpdate() override;
  void onTriggerStay(qb::Collider& other) override;

 private:
  friend struct SkeletonWalker<Skeleton_cloth_AI>;
  float heath = kNumbers.startHeath;
};

/// Registers the class with its operations.
void registerSkeleton_cloth_AIClass(qb::ComponentRegistry& registry);

}  // namespace game
