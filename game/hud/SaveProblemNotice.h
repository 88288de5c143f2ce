#pragma once
// Tells the player, once, when their progress cannot be written (a full or read-only data
// folder): a line across the top of the screen for a few seconds. Play goes on; the log has
// the details.
#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class SaveProblemNotice : public qb::Component {
 public:
  /// How long the line stays, seconds.
  float showSeconds = 6.0f;
  /// Screen pixels of the line's top edge from the top of the screen.
  float top = 64.0f;

  void update() override;
  void onGui() override;

  /// Whether the line is up (tests read it).
  bool showing() const { return shownUntil_ > 0.0; }

 private:
  bool told_ = false;
  double shownUntil_ = 0.0;
};

void registerSaveProblemNotice(qb::ComponentRegistry& registry);

}  // namespace game
