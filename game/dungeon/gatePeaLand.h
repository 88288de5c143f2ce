#pragma once
// The hub's gate into the dungeon. It stays chained until the character carries a weapon; then
// the chain falls away for good, the gate opens while the character is past x = 4.5, and walking
// in starts a run: the run's dreams from zero, the carried weapons saved, stage 1, the dungeon.
// A continue left unsettled by the last run is settled when the hub loads (a promised video is
// shown as soon as one is ready), so the next run has its own; the gate itself shows no video.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace qb {
class Animator;
class Collider;
class ComponentRegistry;
class GameObject;
}  // namespace qb

namespace game {

class gatePeaLand : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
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

  /// Settles the last run's outstanding continue: at once, or (a video owed) in the first frame
  /// a video is ready.
  qb::Routine settleOwedContinue();

  void start() override;
  void fixedUpdate() override;
  void onTriggerEnter(qb::Collider& other) override;

 private:
  bool open_ = false;     // shown open (its sound plays as it opens)
  bool started_ = false;  // the run has been started (both of the character's colliders enter)
};

}  // namespace game
