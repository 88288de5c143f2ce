#pragma once
// Registers its room with the generator before the room's first frame, so that gates, the clow
// and chests can later be placed in it.
#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class roomADD : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  void start() override;
};

}  // namespace game
