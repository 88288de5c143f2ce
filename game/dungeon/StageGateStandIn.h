#pragma once
// A plain stage exit used until the dungeon's real gate is built: touching it moves the run to
// the next stage (from stage 7 on to the boss scene). It stands in templates/gate_dung.json.
#include "engine/core/Component.h"

namespace qb {
class Collider;
class ComponentRegistry;
}  // namespace qb

namespace game {

class StageGateStandIn : public qb::Component {
 public:
  /// Set once the gate has been used.
  bool used = false;

  void onTriggerEnter(qb::Collider& other) override;
};

void registerStageGateStandInClass(qb::ComponentRegistry& registry);

}  // namespace game
