/*
 * Puts a weapon into the world by one of two routes that meet in SetItem(). Scene-laid objects
 * build a new Item from their ItemID in start(), while SpawnItemWorld() instantiates the template
 * and hands over an existing Item. The Item is held by shared pointer, so its state outlives the
 * object that displays it.
 */
#include "game/items/ItemWorld.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "game/items/ItemAsset.h"

namespace game {

void ItemWorld::awake() { renderer_ = qb::Handle<qb::SpriteRenderer>(gameObject().getComponent<qb::SpriteRenderer>()); }

void ItemWorld::start() {
  // An item attached before start() wins, so the ammunition and flags it carries are not replaced
  // by a new weapon's.
  if (item || ItemID == 0) return;
  if (ItemID < Item::kFirstId || ItemID > Item::kLastId) {
    qb::log::error("world item '", gameObject().name(), "': ItemID ", ItemID, " is outside 1 to 48, no weapon laid");
    return;
  }
  auto laid = std::make_shared<Item>();
  laid->ItemID = ItemID;
  SetItem(std::move(laid));
}

// Returns nullptr when the registry, the template, the new object or its ItemWorld component is
// missing, so callers must check the result.
ItemWorld* ItemWorld::SpawnItemWorld(const qb::Vec3& position, std::shared_ptr<Item> item) {
  ItemAsset* assets = ItemAsset::Instance.get();
  if (!assets) return nullptr;
  const qb::Template* tpl = assets->itemPF.get();
  if (!tpl) {
    qb::log::error("ItemAsset on '", assets->gameObject().name(), "': itemPF is empty, no world item created");
    return nullptr;
  }
  qb::GameObject* go = assets->world().instantiate(*tpl, position, qb::Vec3(0.0f));
  if (!go) return nullptr;
  // Recorded before the component lookup, so it refers to the new object even if the lookup fails.
  lastTransform = qb::Handle<qb::GameObject>(go);
  auto* world = go->getComponent<ItemWorld>();
  if (!world) {
    qb::log::error("world item template '", tpl->source(), "' has no ItemWorld component");
    return nullptr;
  }
  world->SetItem(std::move(item));
  return world;
}

// A null newItem is allowed: it empties the object and clears the picture. The picture is set once
// here, so a later change of ItemID inside the Item needs another call.
void ItemWorld::SetItem(std::shared_ptr<Item> newItem) {
  item = std::move(newItem);
  if (renderer_) renderer_->setSprite(item ? item->GetSprite() : qb::SpriteRef());
}

void ItemWorld::Killme() { world().destroy(&gameObject()); }

void ItemWorld::registerClass(qb::ComponentRegistry& r) {
  r.add<ItemWorld>("ItemWorld").field("ItemID", &ItemWorld::ItemID).op("Killme", &ItemWorld::Killme);
}

}  // namespace game
