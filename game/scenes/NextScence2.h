#pragma once
// The title menu's play control and its two transitions: the play button runs transition 0
// (whose marker then calls ChangeScene2), which goes to the hub for a returning player and to the
// first-visit path for a new one; the way back to the menu stores the frame-rate settings and
// runs transition 1.
#include <vector>

#include "engine/anim/Sequence.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {
class ComponentRegistry;
class SequencePlayer;
}  // namespace qb

namespace game {

class NextScence2 : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Build indices: the hub, and the first-visit path.
  static constexpr int kHubScene = 4;
  static constexpr int kFirstVisitScene = 2;

  /// Entry 0 plays the play control's transition, entry 1 the return to the menu.
  std::vector<qb::Handle<qb::SequencePlayer>> playableDirectors;
  std::vector<qb::SequenceRef> timelineAssets;

  /// Click, then the hub when the tutorial has been passed, else the first-visit scene.
  void ChangeScene2();
  /// The play button: transition 0, then a click.
  void HitButtonToTransiton();
  /// Back to the menu: stores the frame-rate flags, clicks, plays transition 1.
  void BackToMenu();

 private:
  void playEntry(size_t i);
};

}  // namespace game
