#pragma once
// A text that shows the run's seed ("SEED 123456789", with "DAILY 2027-01-05" for a daily): on
// the pause screen and the game over, so a run can be played again with --seed. Empty outside
// a run.
#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class RunSeedLabel : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  void start() override;
  void update() override;
  /// The words shown for the run being played ("" outside a run).
  static std::string text();

 private:
  std::string shown_ = "-";
};

}  // namespace game
