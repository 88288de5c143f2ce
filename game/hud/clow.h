#pragma once
// The crow merchant: perched in a dungeon room (and at the hub's stall), tagged "NPC" so that the
// pick-up button beside it opens the upgrade panel. It idles with a blink, turns to face the
// character and now and then hops on its perch; all of it is looks only (the cosmetic stream).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {
class Animator;
class ComponentRegistry;
}  // namespace qb

namespace game {

class clow : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Seconds between two hops: drawn anew from this range after each.
  float hopMin = 2.0f;
  float hopMax = 5.0f;
  /// The crow's animation controller ("hop" trigger), looked up before the first frame.
  qb::Handle<qb::Animator> animator;

  /// One hop (delayed call); schedules the next.
  void Hop();

  void start() override;
  void update() override;
};

}  // namespace game
