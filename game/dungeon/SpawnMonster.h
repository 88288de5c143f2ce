#pragma once
// A monster spawn point in a room: when its room appears it draws a monster template by the
// stage's weights (or none), creates the monster asleep, and wakes it only while the area named
// exactly "Eye" overlaps it, travelling with it while it is awake.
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
  /// The monster it created.
  qb::Handle<qb::GameObject> monster;

  void start() override;
  void onTriggerStay(qb::Collider& other) override;
  void onTriggerExit(qb::Collider& other) override;
  void onDestroy() override;
};

void registerSpawnMonsterClass(qb::ComponentRegistry& registry);

}  // namespace game
