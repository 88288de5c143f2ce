#pragma once
// A weapon lying in the world: shows the weapon's picture and carries its Item, the same object
// that a slot held or will hold, so ammunition and flags survive a drop and a pick-up.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "game/items/Item.h"

namespace qb {
class ComponentRegistry;
class GameObject;
class SpriteRenderer;
}  // namespace qb

namespace game {

class ItemWorld : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The object that SpawnItemWorld created last (empty once it is removed).
  static inline qb::Handle<qb::GameObject> lastTransform;

  /// The weapon this world item carries.
  std::shared_ptr<Item> item;
  /// A weapon laid in scene data (a rack): its identifier, 1 to 48; 0 leaves `item` to
  /// SpawnItemWorld. Added for the training room's rack.
  int ItemID = 0;

  /// Creates a world item (ItemAsset's itemPF template) carrying `item` at `position` (world
  /// units), with no rotation. Nothing is created when the scene has no ItemAsset.
  static ItemWorld* SpawnItemWorld(const qb::Vec3& position, std::shared_ptr<Item> item);
  /// Attaches `newItem` and shows its picture.
  void SetItem(std::shared_ptr<Item> newItem);
  /// Removes the world item's object (after a pick-up).
  void Killme();

  void awake() override;
  /// Gives a world item laid in scene data its weapon (ItemID) once the scene's registry is up.
  void start() override;

 private:
  qb::Handle<qb::SpriteRenderer> renderer_;
};

}  // namespace game
