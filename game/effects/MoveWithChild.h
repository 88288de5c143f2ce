#pragma once
// Keeps its object on the player: it jumps to the player's position ten times a second, so it
// lags by up to 0.1 s.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace qb {
class ComponentRegistry;
}  // namespace qb

namespace game {

class MoveWithChild : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Seconds between two moves.
  static constexpr float kInterval = 0.1f;

  /// Moves to the player (x, y and z), waits kInterval, and again, for the object's whole life.
  qb::Routine trans();

  void start() override;
};

}  // namespace game
