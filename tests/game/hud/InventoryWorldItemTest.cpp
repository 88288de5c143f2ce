// Weapons lying in the world: spawning one with its picture, the scene without a registry, and
// the hub's starter weapon that empties the carried slots.
#include "tests/game/hud/InventoryFixture.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "game/items/weaponOnPeaLand.h"

namespace game::test {
namespace {

using WorldItems = InventoryFixture;

TEST_F(WorldItems, SpawnShowsTheWeaponAndRemembersTheObject) {
  auto w = weapon(27, 1);
  ItemWorld* iw = ItemWorld::SpawnItemWorld(qb::Vec3(1.0f, 0.5f, 0.0f), w);
  ASSERT_NE(iw, nullptr);
  EXPECT_EQ(iw->item, w);
  // Despite its name, lastTransform is a handle to the game object, so it is compared with the
  // address of the spawned item's object.
  EXPECT_EQ(ItemWorld::lastTransform.get(), &iw->gameObject());
  EXPECT_TRUE(iw->gameObject().compareTag("Item"));
  EXPECT_EQ(iw->gameObject().getComponent<qb::SpriteRenderer>()->sprite(), qb::SpriteRef("weapons/weapon_27"));
  // It falls to the floor and rests there without blocking the character.
  qb::test::runSeconds(world(), 1.0f);
  EXPECT_NEAR(iw->transform().position().y, 0.06f, 0.03f);

  // Only the handle is asked after this; iw is a plain pointer and must not be used once the steps
  // have run.
  iw->Killme();
  steps();
  EXPECT_FALSE(ItemWorld::lastTransform) << "the handle answers gone";
}

TEST_F(WorldItems, WithoutARegistryNothingIsCreated) {
  world().destroy(&assets_->gameObject());
  steps();
  // Counted after the steps, when the registry object is already gone, so a difference can only
  // come from SpawnItemWorld.
  const size_t before = world().objectCount();
  EXPECT_EQ(ItemWorld::SpawnItemWorld(qb::Vec3(0.0f), weapon(7)), nullptr);
  EXPECT_EQ(world().objectCount(), before);

  // Dropping into an occupied slot then loses nothing else: the new weapon still goes in.
  inv_->RefreshUi();
  inv_->item[0] = weapon(1, 2);
  // SpawnItemWorld returns null here, so the item is put together by hand: a trigger box with the
  // item layer and tag, then the ItemWorld component.
  qb::GameObject& fake = block("Loose", {0.0f, 0.2f}, {0.3f, 0.3f}, kItemLayer, "Item");
  fake.getComponent<qb::BoxCollider>()->setTrigger(true);
  auto sword = weapon(7);
  fake.addComponent<ItemWorld>().SetItem(sword);
  ASSERT_TRUE(pick(0));
  EXPECT_EQ(inv_->item[0], sword);
}

TEST_F(WorldItems, HubLaysOneStarterWeaponAndEmptiesTheCarriedSlots) {
  MyPlayerData data = SaveData::LoadState();
  // Slots and run count start non-zero, so the zeros checked below must have been written by the
  // hub. 12 and 40 also tell the counter's sources apart: a sum would read 52.
  data.MyItemSlot = {3, 4, 5};
  data.tempNumberOfDream(12);
  data.numberOfdream(40);
  SaveData::SaveState(data);
  auto& counter = world().createObject("Dreams", &inv_->gameObject()).addComponent<qb::UiText>();
  inv_->numberOfDream = qb::Handle<qb::UiText>(&counter);

  qb::GameObject& display = world().createObject("WeaponDisplay");
  // Placed before the component is added, because the hub's pos1 is expected to equal this
  // position.
  display.transform().setPosition(qb::Vec3(0.6f, 0.2f, 0.0f));
  auto& hub = display.addComponent<weaponOnPeaLand>();
  steps();

  const MyPlayerData after = SaveData::LoadState();
  EXPECT_EQ(after.MyItemSlot, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(after.tempNumberOfDream(), 0);
  EXPECT_EQ(counter.text, "40") << "the hub shows the bank";
  EXPECT_EQ(hub.pos1, qb::Vec3(0.6f, 0.2f, 0.0f));
  ASSERT_TRUE(hub.n[0]);
  EXPECT_FALSE(hub.n[1]);
  const auto& starter = hub.n[0]->item;
  const auto& list = weaponOnPeaLand::kStarterWeapons;
  // The test does not fix which weapon is laid, so it accepts any ID from the list.
  EXPECT_NE(std::find(list.begin(), list.end(), starter->ItemID), list.end());
  EXPECT_EQ(starter->Ammo, 0);
  EXPECT_FALSE(starter->isPicked);
  // The live inventory is emptied along with the save. An empty slot still holds an item, with ID
  // 0, rather than a null pointer.
  for (auto& s : inv_->item) EXPECT_EQ(s->ItemID, 0);
}

TEST_F(WorldItems, RangedStarterWeaponStartsReloadingWhenPicked) {
  // Every starter weapon: the ranged ones (1, 27, 30) come in empty and reload.
  for (int id : weaponOnPeaLand::kStarterWeapons) {
    SCOPED_TRACE(id);
    inv_->RefreshUi();
    auto w = weapon(id);
    lay(w);
    ASSERT_TRUE(pick(0));
    // Checked both ways: a ranged weapon must be reloading and any other kind must not.
    EXPECT_EQ(w->isReload, w->GetTypeWeapon() == kWeaponRanged);
    if (w->GetTypeWeapon() == kWeaponRanged) {
      EXPECT_TRUE(inv_->reloading(0));
    }
    // Clears what still lies about, so the next round's pick cannot take a leftover.
    for (ItemWorld* left : lying()) left->Killme();
    object().transform().setPosition(qb::Vec3(10.0f, kFeet, 0.0f));
    steps(3);
    object().transform().setPosition(qb::Vec3(0.0f, kFeet, 0.0f));
    steps();
  }
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(WorldItems, ItemLaidInDataGetsItsWeaponAndAnIdOutOfRangeIsReported) {
  struct Case {
    int id;
    // Whether a weapon is expected: 1 and 48 are the ends of the accepted range, 49 is just past
    // it.
    bool laid;
  } cases[] = {{1, true}, {48, true}, {0, false}, {49, false}, {-3, false}};
  for (const Case& c : cases) {
    // The ID is part of the name, so a logged line can be matched to its own object, such as 'Rack
    // 49'.
    qb::GameObject& g = world().createObject("Rack " + std::to_string(c.id));
    auto& iw = g.addComponent<ItemWorld>();
    iw.ItemID = c.id;
    qb::log::setCapture(true);
    steps();
    const std::string logged = qb::log::takeCaptured();
    qb::log::setCapture(false);
    // Stops the test on a mismatch, which keeps the dereference below from meeting an empty item.
    ASSERT_EQ(static_cast<bool>(iw.item), c.laid) << c.id;
    if (c.laid) {
      EXPECT_EQ(iw.item->ItemID, c.id);
    }
    const bool reported = logged.find("world item 'Rack " + std::to_string(c.id) + "'") != std::string::npos;
    // For 49 nothing is laid and the ID is not 0, so a report is expected; for 48 and for 0 the
    // log must not name the object.
    EXPECT_EQ(reported, !c.laid && c.id != 0) << c.id << ": 0 means no weapon and is not an error\n" << logged;
  }
}

}  // namespace
}  // namespace game::test
