#pragma once
// The settings screen's "Run timer" toggle: shows the stored choice (the "runTimer" preference,
// off by default) whenever the screen opens, and stores a change at once.
#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class RunTimerSetting : public qb::Component {
 public:
  void onEnable() override;
  void start() override;
  /// The toggle changed: the run timer shows (true) or not.
  void Set(bool on);
};

void registerRunTimerSetting(qb::ComponentRegistry& registry);

}  // namespace game
