#pragma once
// The first-visit path's way on into the guide course: loads scene 3 (a marker of the arrival
// sequence calls it).
#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class huongdanScene : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The guide course's build index.
  static constexpr int kGuideScene = 3;
  /// Loads the guide course.
  void ChangeScene3();
};

}  // namespace game
