#pragma once
// The first step of the hub's fish-and-whale moment. Once the watched player reaches x = 2.5 it
// schedules, once: the fish-stop sequence 1.5 s later, its sound 2 s after that, and 20 s after
// the arrival the permission (`AlowGo`) for the whale's step. Walking back changes nothing.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {
class AudioSource;
class ComponentRegistry;
class GameObject;
class SequencePlayer;
}  // namespace qb

namespace game {

class PlayerComeFishStop : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// World x at or past which the player starts the moment.
  static constexpr float kTriggerX = 2.5f;

  /// Plays the fish-stop sequence.
  qb::Handle<qb::SequencePlayer> playableDirectors;
  /// The player to watch (empty: the scene's player).
  qb::Handle<qb::GameObject> player;
  /// The second step (the whale) may begin.
  bool AlowGo = false;

  /// Plays the sequence and schedules the sound (delayed call).
  void PC();
  /// Plays the moment's sound (delayed call).
  void playSound();
  /// Lets the second step begin (delayed call).
  void LetJump();

  /// The player has reached the trigger line.
  bool playerCame() const { return playercome; }

  void start() override;
  void update() override;

 private:
  qb::Handle<qb::AudioSource> Aus;
  bool playercome = false;
  bool flag = true;
};

/// The watched object, or the scene's player when none is set; nullptr when neither exists.
qb::GameObject* watchedPlayer(const qb::Handle<qb::GameObject>& set);

}  // namespace game
