#pragma once
// A monster spawn point in a room: when its room appears it draws a monster template by the
// stage's weights (or none), creates the monster asleep, and wakes it only while the area named
// exactly "Eye" overlaps it, travelling with it while it is awake. A room may instead name the
// monster (`fixedMonster`): where the stage's weight for that kind is above 0 it is created with
// no draw and sleeps the same way, so a monster a room is built around costs nothing while the
// player is rooms away; where the stage has no such monster the spot draws like any other.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {
class Collider;
class ComponentRegistry;
class GameObject;
}  // namespace qb

namespace game {

class SpawnMonster : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The monster it created.
  qb::Handle<qb::GameObject> monster;
  /// Monster identifier (ItemAsset's Monster list) this spot holds in stages whose weight for it
  /// is above 0; -1 (or a kind the stage lacks) draws by the weights.
  int fixedMonster = -1;

  void start() override;
  void onTriggerStay(qb::Collider& other) override;
  void onTriggerExit(qb::Collider& other) override;
  void onDestroy() override;
};

}  // namespace game
