#pragma once
// The hub's gate into the dungeon. It stays chained until the character carries a weapon; then
// the chain falls away for good, the gate opens while the character is past x = 4.5, and walking
// in starts a run: the run's dreams from zero, the carried weapons saved, stage 1, the dungeon.
// A continue left unsettled by the last run is settled here first (a promised video is shown).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {
class Animator;
class Collider;
class ComponentRegistry;
class GameObject;
}  // namespace qb

namespace game {

class gatePeaLand : public qb::Component {
 public:
  /// The character's x (world units) past which the unlocked gate shows itself open.
  static constexpr float kOpenX = 4.5f;
  /// The dungeon's scene.
  static constexpr int kDungeonScene = 5;

  /// The gate's own animation controller, looked up before its first frame.
  qb::Handle<qb::Animator> animator;
  /// The gate is locked (until a physics step sees a carried weapon).
  bool locker = true;
  /// The chain shown while the gate is locked; removed when it unlocks.
  qb::Handle<qb::GameObject> chain;

  void start() override;
  void fixedUpdate() override;
  void onTriggerEnter(qb::Collider& other) override;

 private:
  bool open_ = false;     // shown open (its sound plays as it opens)
  bool started_ = false;  // the run has been started (both of the character's colliders enter)
};

/// Registers the class and its fields.
void registerGatePeaLandClass(qb::ComponentRegistry& registry);

}  // namespace game
