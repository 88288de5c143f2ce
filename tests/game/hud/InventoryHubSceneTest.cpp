// The hub's first version (scene 4) from its data: the HUD at two phone shapes, the starter
// weapon on the ground, and taking it into a slot with the on-screen controls' operations.
#include <gtest/gtest.h>
#include <ostream>

#include <cstdio>
#include <memory>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/GameRegistration.h"
#include "game/hud/UI_Inventory.h"
#include "game/items/ItemWorld.h"
#include "game/player/PlayerInterac.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

// Loads the hub scene from its data in a full engine host and plays through taking the starter
// weapon with the HUD's own operations. The fixture first saves a record with filled slots, then
// loads the scene, so the test can see the hub clear them. The test moves the player to the
// weapon, turns picking on, and calls the same slot operation twice: first to take the weapon,
// then to select it. Live HUD state and the saved record are compared along the way.
struct Shape {
  const char* name;
  int width, height;
};
// GoogleTest finds this by the argument's type and uses it to print the parameter as 1280x720
// instead of raw bytes.
void PrintTo(const Shape& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class HubScene : public ::testing::TestWithParam<Shape> {
 protected:
  void SetUp() override {
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    registerGameComponents(qb::ComponentRegistry::global());
    qb::setPersistentDataPath(qb::test::makeTempDir("hub"));
    MyPlayerData data;
    data.MyItemSlot = {4, 0, 9};  // carried from a run: the hub empties them
    // Must be written before the scene loads, since the hub's clearing of the slots is tested
    // against this record.
    SaveData::SaveState(data);
    qb::EngineOptions o;
    o.dataDir = qb::test::makeTempDir("hub-data");
    o.width = GetParam().width;
    o.height = GetParam().height;
    host = std::make_unique<qb::EngineHost>(o);
    ASSERT_TRUE(host->ok()) << host->error();
    host->world().sceneList().load();
    host->world().loadSceneNow(4);
  }
  void TearDown() override {
    // The host goes before the wait, so a save begun while the scene closes is finished before the
    // path is cleared.
    host.reset();
    SaveData::waitForSaves();
    qb::setPersistentDataPath("");
  }
  void shot(const std::string& name) {
    const std::string p = qb::test::makeTempDir("hub-shots") + "/" + name + "-" + GetParam().name + ".png";
    std::string error;
    EXPECT_TRUE(host->render().saveScreenshot(p, &error)) << error;
    std::printf("screenshot %s\n", p.c_str());
  }
  qb::World& world() { return host->world(); }
  std::unique_ptr<qb::EngineHost> host;
};

TEST_P(HubScene, StarterWeaponIsTakenIntoASlotAndSelected) {
  qb::test::runSeconds(world(), 0.5);
  UI_Inventory* inv = UI_Inventory::instance.get();
  ASSERT_NE(inv, nullptr);
  EXPECT_EQ(SaveData::LoadState().MyItemSlot, (std::array<int, 3>{0, 0, 0}));
  auto lying = world().findObjectsOfType<ItemWorld>();
  ASSERT_EQ(lying.size(), 1u);
  // Holding the Item keeps it alive after its world item is removed, so the slot can be compared
  // with the very same object.
  std::shared_ptr<Item> starter = lying[0]->item;
  for (auto& s : inv->item) EXPECT_EQ(s->ItemID, 0);

  // Walk to the weapon: the pick-up button takes the power button's place.
  world().find("Player")->transform().setPosition(lying[0]->transform().position() + qb::Vec3(0.1f, 0.15f, 0.0f));
  qb::test::runSeconds(world(), 0.3);
  EXPECT_TRUE(inv->Pickup->activeSelf());
  EXPECT_FALSE(inv->Power->activeSelf());
  PlayerInterac::Instance->EnableSellecting();
  qb::test::runSeconds(world(), 0.35);
  shot("hub-picking");
  ASSERT_TRUE(inv->callOperation("Slot2"));
  qb::test::runSeconds(world(), 0.2);
  // The operation names count from one and the arrays from zero, so Slot2 is index 1.
  EXPECT_EQ(inv->item[1], starter);
  EXPECT_EQ(SaveData::LoadState().MyItemSlot[1], starter->ItemID);
  EXPECT_TRUE(inv->Icon[1]->gameObject().activeSelf());
  EXPECT_EQ(inv->Icon[1]->sprite, starter->GetSprite());
  EXPECT_TRUE(world().findObjectsOfType<ItemWorld>().empty());

  // Picking ended when the weapon was taken, so the same operation now selects the slot.
  ASSERT_TRUE(inv->callOperation("Slot2"));
  qb::test::runSeconds(world(), 0.2);
  // The starter's kind is not fixed here, so the expected attack button follows from the weapon
  // found.
  const bool melee = starter->GetTypeWeapon() == kWeaponMelee;
  EXPECT_EQ(inv->MeleAttack->activeSelf(), melee);
  EXPECT_EQ(inv->Shoot->activeSelf(), !melee);
  EXPECT_FLOAT_EQ(inv->slot[1]->color.a, 1.0f);
  shot("hub-selected");
}

INSTANTIATE_TEST_SUITE_P(Phones, HubScene, ::testing::Values(Shape{"16x9", 1280, 720}, Shape{"20x9", 1600, 720}),
                         [](const auto& info) { return std::string("w") + info.param.name; });

}  // namespace
}  // namespace game::test
