#pragma once
// The first visit to the hub: plays the arrival sequence and marks the tutorial passed in the
// save at once, so the arrival never plays again even if the game is left during it. On later
// visits it removes itself and the whale (and with it the whale's story).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {
class ComponentRegistry;
class GameObject;
class SequencePlayer;
}  // namespace qb

namespace game {

class FirstTimeOnPeaLand : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Plays the arrival sequence.
  qb::Handle<qb::SequencePlayer> playableDirectors;
  /// The whale, removed on every visit after the first.
  qb::Handle<qb::GameObject> whale;

  void start() override;
};

}  // namespace game
