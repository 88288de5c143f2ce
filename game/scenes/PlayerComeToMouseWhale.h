#pragma once
// The second step: once the first step allows it and the watched player is past x = 5, the
// player is held (run speed 0) while the whale's sequence plays. When the sequence ends the
// run speed comes back and the moment is over for this visit.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {
class ComponentRegistry;
class GameObject;
class SequencePlayer;
}  // namespace qb

namespace game {

class PlayerComeFishStop;

class PlayerComeToMouseWhale : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// World x the player must pass (strictly) to start the whale's step.
  static constexpr float kTriggerX = 5.0f;

  /// The player to watch (empty: the scene's player).
  qb::Handle<qb::GameObject> Player1;
  /// Plays the whale's sequence.
  qb::Handle<qb::SequencePlayer> playable;
  /// The first step, whose `AlowGo` opens this one.
  qb::Handle<PlayerComeFishStop> playerComeFishStop;

  /// The watched player is past x = 5.
  bool TimeToGo() const;
  /// Whether the whale's sequence has played out this visit.
  bool done() const { return state_ == State::Done; }

  void update() override;

 private:
  enum class State { Waiting, Playing, Done };
  State state_ = State::Waiting;
  float heldRunspeed_ = 0.0f;
};

}  // namespace game
