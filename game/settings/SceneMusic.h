#pragma once
// The music below the hub. It sits on the scene's sound table object, so its loop ends with the
// scene like every other source of the table. In the dungeon it picks the track of the stage's
// group (stages 1-2, 3-4, 5-6, 7); in the boss hall the boss's track. Each stage and the boss
// hall open on the gate's sting, and the track comes in as the sting fades. The game over and
// the boss's fall stop the track and play their own sting; a continue brings the track back.
// It only plays sounds: no random draw, no object, nothing the simulation reads.
#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class SceneMusic : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The live scene music (none in scenes whose table leaves both fields unset).
  static inline qb::SingleInstance<SceneMusic> instance;

  /// The track of the stage's group: true in the dungeon, which reads the stored "stage".
  bool byStage = false;
  /// A fixed track (a music identifier, 80 to 84), or 0 for none; used when byStage is false.
  int track = 0;
  /// Seconds between the gate's sting and the track.
  float stingSeconds = 2.2f;

  /// The music identifier of a dungeon stage: 80 for stages 1 and 2 (and a stage never set),
  /// 81 for 3 and 4, 82 for 5 and 6, 83 for 7 and beyond.
  static int trackForStage(int stage);
  /// Stops the live scene's track and plays the sting `id` (its table entry: music volume).
  static void sting(int id);
  /// Starts the live scene's track again from its beginning (after a continue).
  static void resume();

  /// The track this scene plays, 0 for none.
  int chosenTrack() const { return chosen_; }
  /// The track is waiting for the gate's sting to end.
  bool waiting() const { return waitLeft_ > 0.0f; }

  void awake() override;
  void start() override;
  void update() override;

 private:
  void playTrack();
  int chosen_ = 0;
  float waitLeft_ = 0.0f;  // seconds of sting left before the track starts
};

}  // namespace game
