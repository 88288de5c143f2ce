// Scene 1 played as a fight: weapons taken from the rack into slots with the pick-up button and
// a slot tap, skeletons from the room's spawners killed with a melee weapon, a bow and a
// shotgun, a weapon swapped for one in an occupied slot, and a reload watched; photographed at
// every moment, at a 16:9 and a 20:9 phone.
#include <gtest/gtest.h>
#include <ostream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiWidget.h"
#include "game/GameRegistration.h"
#include "game/enemies/Skeleton_cloth_AI.h"
#include "game/enemies/skeleton_AI.h"
#include "game/hud/UI_Inventory.h"
#include "game/items/ItemWorld.h"
#include "game/player/PlayerAttack.h"
#include "game/player/PlayerInterac.h"
#include "game/settings/SaveData.h"
#include "tests/game/TrainingRoomPlay.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

// The rack: weapon n lies at x = 22.8 + 0.85 (n - 1) (scene 1).
float rackX(int id) { return 22.8f + 0.85f * static_cast<float>(id - 1); }

constexpr int kSword = 26;    // melee, 100 a blow
constexpr int kBow = 6;       // ranged, arrows of 30 to 45, four shots
constexpr int kShotgun = 31;  // ranged, pellets; two blasts, then a 4 s reload per blast
constexpr int kSpare = 20;    // melee, swapped in for the sword

struct Shape {
  const char* name;
  int width, height;
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class TrainingFight : public ::testing::TestWithParam<Shape>, protected TrainingRoomPlay {
 protected:
  void SetUp() override {
    openRoom(GetParam().width, GetParam().height, 11, MyPlayerData{}, "training-fight",
             std::string("-") + GetParam().name);
    if (HasFatalFailure()) return;
    inv_ = UI_Inventory::instance.get();
    ASSERT_NE(inv_, nullptr);
    for (const char* s : {"SkeletonSpawnerWest", "SkeletonSpawnerEast"}) {
      spawners_.emplace_back(s, world().find(s));  // found while active: find skips inactive objects
      ASSERT_NE(spawners_.back().second, nullptr) << s;
    }
  }
  void TearDown() override { closeRoom(); }
  void place(float x) {
    player_->transform().setPosition(qb::Vec3(x, 0.3f, 0.0f));
    play(0.4);
  }
  /// Walks (keys A / D) until the character's x is within 0.05 of `x`.
  void walkTo(float x) {
    const char* key = x > px() ? "D" : "A";
    input().pressKey(key);
    const bool right = x > px();
    ASSERT_TRUE(playUntil([&] { return right ? px() >= x - 0.05f : px() <= x + 0.05f; }, 20.0)) << "stuck at " << px();
    input().releaseKey(key);
    play(0.3);
  }
  /// Stands at rack weapon `id`, taps the pick-up button, then the slot (`slotTap`).
  void take(int id, const std::string& slotTap) {
    walkTo(rackX(id) + 0.14f);
    ASSERT_TRUE(inv_->Pickup->activeSelf()) << "the pick-up button shows at weapon " << id;
    ASSERT_TRUE(inv_->collider);
    ASSERT_EQ(inv_->collider->gameObject().getComponent<ItemWorld>()->item->ItemID, id)
        << "only this weapon is in reach";
    tap("HUD/Pickup");
    play(0.3);
    ASSERT_TRUE(inv_->isPicking) << "the pick-up button starts picking";
    tap(slotTap);
    play(0.2);
  }
  /// The skeletons standing, of both kinds.
  std::vector<qb::Component*> enemies() {
    std::vector<qb::Component*> out;
    for (auto* s : world().findObjectsOfType<skeleton_AI>()) out.push_back(s);
    for (auto* s : world().findObjectsOfType<Skeleton_cloth_AI>()) out.push_back(s);
    return out;
  }
  /// The spawner named raises near the character; the rest of the room stays quiet.
  void onlySpawner(const char* name) {
    for (auto& [n, go] : spawners_) go->setActive(n == name);
  }
  /// Plays `act` on the first standing skeleton every frame until that skeleton is gone; the
  /// seconds of game time it took, or -1 when it still stands after `seconds`.
  double killFirst(const std::function<void(qb::Component&)>& act, double seconds) {
    auto e = enemies();
    if (e.empty()) return -1.0;
    qb::Handle<qb::GameObject> target(&e[0]->gameObject());
    qb::Component* ai = e[0];
    const double from = world().now();
    while (world().now() - from < seconds) {
      if (!target || target->destroyPending()) return world().now() - from;
      act(*ai);
      world().tick(1.0f / 60.0f);
    }
    return -1.0;
  }
  /// Turns the character toward an enemy with a tap of A or D.
  void face(const qb::Component& e) { TrainingRoomPlay::face(e.transform().position().x); }
  /// Fires once with the aim stick toward `e`.
  void fireAt(const qb::Component& e) { TrainingRoomPlay::fireAt(e.transform().position().x); }

  UI_Inventory* inv_ = nullptr;
  std::vector<std::pair<std::string, qb::GameObject*>> spawners_;
};

TEST_P(TrainingFight, RackToSlotsThenSkeletonsFallToSwordBowAndShotgun) {
  onlySpawner("");  // quiet while shopping at the rack
  play(0.5);
  shot("0-room");
  // One of each weapon, far enough apart that the character's reach never holds two.
  std::vector<ItemWorld*> rack = world().findObjectsOfType<ItemWorld>();
  ASSERT_EQ(rack.size(), 48u);
  std::sort(rack.begin(), rack.end(), [](ItemWorld* a, ItemWorld* b) { return a->item->ItemID < b->item->ItemID; });
  float reach = 0.0f;
  for (auto* c : player_->getComponents<qb::BoxCollider>())
    if (c->isTrigger()) reach = c->size().x;
  ASSERT_GT(reach, 0.0f);
  for (size_t i = 0; i < rack.size(); ++i) {
    EXPECT_EQ(rack[i]->item->ItemID, static_cast<int>(i) + 1);
    if (i == 0) continue;
    const float area = rack[i]->gameObject().getComponent<qb::BoxCollider>()->size().x;
    const float gap = rack[i]->transform().position().x - rack[i - 1]->transform().position().x;
    EXPECT_GT(gap, area + reach) << "weapons " << i << " and " << i + 1 << " can be reached at once";
  }

  // The rack: three weapons into the three slots.
  place(rackX(kSword) - 1.0f);
  take(kSword, "HUD/Slots/Slot1/Tap");
  EXPECT_EQ(inv_->item[0]->ItemID, kSword);
  shot("1-sword-taken");
  take(kBow, "HUD/Slots/Slot2/Tap");
  take(kShotgun, "HUD/Slots/Slot3/Tap");
  EXPECT_EQ(inv_->item[1]->ItemID, kBow);
  EXPECT_EQ(inv_->item[2]->ItemID, kShotgun);
  EXPECT_EQ(world().findObjectsOfType<ItemWorld>().size(), 45u);
  EXPECT_EQ(SaveData::LoadState().MyItemSlot, (std::array<int, 3>{kSword, kBow, kShotgun}));
  // The ranged weapons came off the rack empty: they fill in their slots first.
  ASSERT_TRUE(playUntil(
      [&] {
        return inv_->item[1]->Ammo == inv_->item[1]->maxAmmo() && inv_->item[2]->Ammo == inv_->item[2]->maxAmmo();
      },
      12.0));

  // The sword against the west spawner's plain skeletons.
  tap("HUD/Slots/Slot1/Tap");
  play(0.1);
  EXPECT_TRUE(inv_->MeleAttack->activeSelf());
  EXPECT_FALSE(inv_->Shoot->activeSelf());
  place(3.0f);
  onlySpawner("SkeletonSpawnerWest");
  ASSERT_TRUE(playUntil([&] { return !enemies().empty(); }, 4.0)) << "no skeleton rose";
  shot("2-skeleton-rises");
  bool swung = false;
  // A skeleton crumbles by itself 10 s after it rose: a kill must come well before.
  const double sworded = killFirst(
      [&](qb::Component& e) {
        face(e);
        if (attack().enemyInCircle && !attack().Atklock) {
          tap("HUD/Melee");
          if (!swung) {
            play(0.1);
            shot("3-sword-swing");
            swung = true;
          }
        }
      },
      9.0);
  ASSERT_GE(sworded, 0.0) << "the sword did not kill the skeleton";
  EXPECT_TRUE(swung);
  onlySpawner("");
  shot("4-sword-kill");

  // The bow against the east spawner's clothed skeletons.
  tap("HUD/Slots/Slot2/Tap");
  play(0.1);
  EXPECT_TRUE(inv_->Shoot->activeSelf());
  EXPECT_FALSE(inv_->MeleAttack->activeSelf());
  place(15.0f);
  onlySpawner("SkeletonSpawnerEast");
  ASSERT_TRUE(playUntil([&] { return !enemies().empty(); }, 4.0));
  play(0.7);  // done rising
  const int arrows = inv_->item[1]->Ammo;
  bool aimed = false;
  const double shotDead = killFirst(
      [&](qb::Component& e) {
        if (inv_->item[1]->Ammo == 0) return;  // waits for the slot to reload an arrow
        if (!aimed) {
          input().setStick("aim", {e.transform().position().x > px() ? 1.0f : -1.0f, 0.05f});
          play(0.15);
          shot("5-bow-aimed");
          input().setStick("aim", {0.0f, 0.0f});
          play(0.1);
          aimed = true;
        } else {
          fireAt(e);
        }
      },
      8.0);
  ASSERT_GE(shotDead, 0.0) << "the bow did not kill the skeleton";
  EXPECT_LT(inv_->item[1]->Ammo, arrows) << "arrows were spent";
  onlySpawner("");
  shot("6-bow-kill");

  // The shotgun, then a reload watched on its counter.
  tap("HUD/Slots/Slot3/Tap");
  place(14.0f);
  onlySpawner("SkeletonSpawnerEast");
  ASSERT_TRUE(playUntil([&] { return !enemies().empty(); }, 5.0));
  play(0.7);
  bool blasted = false;
  const double blastDead = killFirst(
      [&](qb::Component& e) {
        if (inv_->item[2]->Ammo == 0) return;
        fireAt(e);
        if (!blasted) {
          shot("7-shotgun-blast");
          blasted = true;
        }
      },
      8.0);
  ASSERT_GE(blastDead, 0.0) << "the shotgun did not kill the skeleton";
  std::printf("kills: sword %.2f s, bow %.2f s, shotgun %.2f s\n", sworded, shotDead, blastDead);
  onlySpawner("");
  ASSERT_LT(inv_->item[2]->Ammo, inv_->item[2]->maxAmmo()) << "a blast was spent";
  ASSERT_TRUE(inv_->reloading(2));
  EXPECT_EQ(inv_->text[2]->color, qb::Color(0.0f, 0.0f, 0.0f, 1.0f)) << "the counter is black while reloading";
  shot("8-reloading");
  ASSERT_TRUE(playUntil([&] { return inv_->item[2]->Ammo == inv_->item[2]->maxAmmo(); }, 12.0));
  play(0.1);
  EXPECT_EQ(inv_->text[2]->color, qb::Color(1.0f, 1.0f, 1.0f, 1.0f)) << "white once full";
  shot("9-reloaded");

  // A swap: another rack weapon into the sword's slot drops the sword at the character's feet.
  std::shared_ptr<Item> sword = inv_->item[0];
  place(rackX(kSpare) - 0.6f);
  take(kSpare, "HUD/Slots/Slot1/Tap");
  EXPECT_EQ(inv_->item[0]->ItemID, kSpare);
  bool dropped = false;
  for (ItemWorld* w : world().findObjectsOfType<ItemWorld>()) dropped |= w->item == sword;
  EXPECT_TRUE(dropped) << "the sword lies on the floor";
  play(0.5);
  shot("10-swapped");
}

INSTANTIATE_TEST_SUITE_P(Phones, TrainingFight, ::testing::Values(Shape{"w16x9", 1280, 720}, Shape{"w20x9", 1600, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
