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
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  void onEnable() override;
  void start() override;
  /// The toggle changed: the run timer shows (true) or not.
  void Set(bool on);
};

}  // namespace game
