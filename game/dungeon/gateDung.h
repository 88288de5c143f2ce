#pragma once
// The stage gate the room generator places in every stage: it shows itself open while the
// character is within 1.5 units horizontally, and on the character's entry it saves the three
// carried weapons, raises the stored stage and rebuilds the dungeon for the next stage; from
// stage 7 it leads to the boss's scene.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace qb {
class Animator;
class Collider;
class ComponentRegistry;
}  // namespace qb

namespace game {

class gateDung : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Horizontal distance (world units) under which the gate shows itself open; height is ignored.
  static constexpr float kOpenDistance = 1.5f;
  /// Seconds between two looks at the character.
  static constexpr float kCheckInterval = 0.5f;
  /// The last dungeon stage, the value written when it is left, and the boss's scene.
  static constexpr int kLastStage = 7;
  static constexpr int kPastLastStage = 8;
  static constexpr int kBossScene = 6;

  /// The gate's own animation controller, looked up before its first frame.
  qb::Handle<qb::Animator> animator;
  /// The gate has been used (final for the gate's life).
  bool locker = false;

  /// Sets "open" by the character's horizontal distance every half second, for the gate's life.
  qb::Routine Check();

  void start() override;
  void onTriggerEnter(qb::Collider& other) override;

 private:
  bool open_ = false;      // shown open (its sound plays as it opens)
  bool advanced_ = false;  // this gate raised the stage by one (its scene is being left)
};

}  // namespace game
