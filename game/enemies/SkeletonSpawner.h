#pragma once
// The training room's skeleton raiser: every few seconds it raises one skeleton from a template
// a short way to one side of the character, at the spawner's own height (its floor), inside the
// spawner's stretch of the room, while the character is in or near that stretch. It keeps at
// most a few of its own skeletons alive at once.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Template.h"

namespace qb {
class ComponentRegistry;
class GameObject;
}  // namespace qb

namespace game {

class SkeletonSpawner : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The skeleton to raise (scene data).
  qb::TemplateRef skeleton;
  /// Seconds from the first frame to the first raise, and between raises.
  float firstDelay = 2.0f;
  float interval = 4.0f;
  /// Distance from the character in x, world units: a random float in [nearMin, nearMax],
  /// on a random side.
  float nearMin = 0.8f;
  float nearMax = 1.6f;
  /// The stretch of the room (world x) skeletons may rise in; a raise outside it is moved in.
  float minX = -1000.0f;
  float maxX = 1000.0f;
  /// Most of this spawner's skeletons alive at once; a due raise waits for the next turn.
  int maxAlive = 3;
  /// Raises nothing until the character carries a weapon: the room starts calm, and the way to
  /// the weapon rack is clear.
  bool waitForWeapon = false;

  /// Raises one skeleton near the character when allowed, then schedules the next raise.
  void Raise();
  /// This spawner's skeletons still alive.
  int aliveCount() const;

  void start() override;

 private:
  /// Raises one skeleton now; nullptr without a character (or with one far from the stretch),
  /// a template or room.
  qb::GameObject* raiseOne();
  static bool carriesWeapon();
  std::vector<qb::Handle<qb::GameObject>> raised_;
};

}  // namespace game
