#pragma once
// A room's overlap probe (a direct child of the room): a newer room whose probe enters the probe
// of a room at least 0.2 s old is removed; two rooms placed less than 0.2 s apart that overlap
// remove each other. The probe removes itself (not its room) after 3 s.
#include "engine/core/Component.h"

namespace qb {
class Collider;
class ComponentRegistry;
}  // namespace qb

namespace game {

class PLATDESTROYPLAT : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Set 0.2 s after the probe appears: its room is the older one.
  bool imspawnFirst = false;

  void yes();
  void KillMe();

  void start() override;
  void onTriggerEnter(qb::Collider& other) override;
};

}  // namespace game
