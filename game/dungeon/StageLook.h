#pragma once
// The look of a dungeon stage: the deeper the stage, the deeper the dungeon looks. Stages 1 and
// 2 are stone halls, 3 and 4 mossy caves, 5 and 6 a bone crypt, 7 the ember depths, and the boss
// hall is drawn in the deepest look. The rooms' maps are the same in every look: the look only
// chooses the atlas their tiles are drawn from (the stone halls' own sprites where a look has
// none) and tints the scene's global light with the look's mood. Purely a matter of pictures:
// nothing of the stage's assembly, its random draws or its colliders changes.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

/// The dungeon's looks, from the top down.
enum class DungeonLook { Stone = 0, Moss = 1, Crypt = 2, Ember = 3 };

/// The look of stage `stage` (1 to 7; 8 is the boss hall). An absent key (0) plays as stage 1,
/// and numbers beyond the boss hall keep the deepest look.
DungeonLook lookForStage(int stage);
/// The atlas a look's tiles are drawn from ("" for the stone halls: the tiles atlas itself).
const char* lookAtlas(DungeonLook look);

class StageLook : public qb::Component {
 public:
  /// The stage whose look this scene takes; 0 reads it from the "stage" key (the dungeon scene),
  /// 8 is the boss hall.
  int stage = 0;
  /// The mood of each look: multiplies the colour of the scene's global light.
  qb::Color stoneMood{1.0f, 1.0f, 1.0f, 1.0f};
  qb::Color mossMood{0.85f, 1.0f, 0.88f, 1.0f};
  qb::Color cryptMood{0.95f, 0.9f, 0.85f, 1.0f};
  qb::Color emberMood{1.0f, 0.8f, 0.7f, 1.0f};

  /// The look this scene shows (set at creation).
  DungeonLook look() const { return look_; }

  void awake() override;
  void update() override;
  void onDestroy() override;

  static void registerClass(qb::ComponentRegistry& r);

 private:
  DungeonLook look_ = DungeonLook::Stone;
  bool moodApplied_ = false;
};

}  // namespace game
