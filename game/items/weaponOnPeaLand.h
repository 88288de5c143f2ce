#pragma once
// The hub's weapon display: on arrival it empties the carried weapons, zeroes the run's dreams
// and lays one random starter weapon on the ground where it stands.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class ItemWorld;

class weaponOnPeaLand : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The starter weapons one is drawn from, uniformly.
  static constexpr std::array<int, 5> kStarterWeapons{1, 2, 7, 27, 30};

  /// Where the starter weapon is laid: this object's own position, world units.
  qb::Vec3 pos1{0.0f};
  /// Entry 0: the starter weapon's world item; entry 1 stays empty.
  std::array<qb::Handle<ItemWorld>, 2> n;

  void start() override;
};

}  // namespace game
