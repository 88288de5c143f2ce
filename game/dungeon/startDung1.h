#pragma once
// The stage setup of the dungeon scene: at creation it reads "stage" and writes the stage's
// monster weights (and for stages 2 to 7 the room budget bounds) into the room generator; before
// its first frame it refreshes the HUD's dream counter and slots.
#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class startDung1 : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  void stage1();
  void stage2();
  void stage3();
  void stage4();
  void stage5();
  void stage6();
  void stage7();
  /// Writes the generator's budget bounds (lower included, upper excluded).
  void setMinMaxRoom(int min, int max);

  void awake() override;
  void start() override;
};

}  // namespace game
