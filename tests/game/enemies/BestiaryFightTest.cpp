// Scene 1's bestiary played as a fight: at each sign the character calls up its kind, lets it
// attack (the plant's snap, the ant's bite, the witch's fireball, the bulb's charge and blinding
// burst, the green guy's leap, the ghosts' skeletons) and kills it with the weapons in its slots
// (sword, bow, dynamite, axe) through the on-screen controls; then the lava pit takes a skeleton
// and the character. Photographed at every attack and every death.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Light2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiWidget.h"
#include "game/GameRegistration.h"
#include "game/effects/GlobalLight.h"
#include "game/enemies/Ant_AI.h"
#include "game/enemies/BestiarySign.h"
#include "game/enemies/EnemyAI_LightBulb.h"
#include "game/enemies/GreenGuy_AI.h"
#include "game/enemies/Skeleton_cloth_AI.h"
#include "game/enemies/Witch_AI.h"
#include "game/enemies/fire.h"
#include "game/enemies/ghostHalo_AI.h"
#include "game/enemies/ghost_AI.h"
#include "game/enemies/piranhaplant_AI.h"
#include "game/enemies/skeleton_AI.h"
#include "game/hud/UI_Inventory.h"
#include "game/items/dynamite.h"
#include "game/player/PlayerAttack.h"
#include "game/player/PlayerInterac.h"
#include "game/settings/SaveData.h"
#include "tests/game/TrainingRoomPlay.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

constexpr int kSword = 26;     // melee, 100 a blow
constexpr int kBow = 6;        // arrows of 30 to 45
constexpr int kDynamite = 35;  // the bundle: 30 to each enemy in a wide blast

class BestiaryFight : public ::testing::Test, protected TrainingRoomPlay {
 protected:
  void SetUp() override {
    MyPlayerData carried;
    carried.MyItemSlot = {kSword, kBow, kDynamite};
    openRoom(1280, 720, 5, carried, "bestiary-fight");
    if (HasFatalFailure()) return;
    for (const char* s : {"SkeletonSpawnerWest", "SkeletonSpawnerEast"}) world().find(s)->setActive(false);
  }
  void TearDown() override { closeRoom(); }
  PlayerInterac& vitals() { return *player_->getComponent<PlayerInterac>(); }
  void place(float x, float y = 0.3f) {
    player_->transform().setPosition(qb::Vec3(x, y, 0.0f));
    play(0.1);
  }
  void heal() { vitals().heath = 100.0f; }
  /// The sign numbered `n` (1 to 7) and its pen's x.
  BestiarySign& sign(int n) {
    qb::GameObject* g = world().find("Bestiary" + std::to_string(n));
    EXPECT_NE(g, nullptr);
    return *g->getComponent<BestiarySign>();
  }
  /// Walks up to sign `n`: its kind appears in its pen.
  qb::GameObject& callUp(int n) {
    BestiarySign& s = sign(n);
    place(s.transform().position().x - 0.8f);
    input().pressKey("D");
    EXPECT_TRUE(playUntil([&] { return s.current() != nullptr; }, 3.0)) << "sign " << n << " called nothing up";
    input().releaseKey("D");
    play(0.05);
    return *s.current();
  }
  /// Swings the sword at `target` (a melee button press whenever it is in the circle) until it
  /// is gone; false when it still stands after `seconds`.
  bool swordDown(qb::GameObject& target, double seconds) {
    tap("HUD/Slots/Slot1/Tap");
    const qb::Handle<qb::GameObject> alive = target.handle();
    return playUntil(
        [&] {
          if (!alive || alive->destroyPending()) return true;
          face(alive->transform().position().x);
          if (attack().enemyInCircle && !attack().Atklock) tap("HUD/Melee");
          return false;
        },
        seconds);
  }
};

TEST_F(BestiaryFight, EveryKindAttacksAndFallsInTheTrainingRoom) {
  play(0.5);
  UI_Inventory* inv = UI_Inventory::instance.get();
  ASSERT_NE(inv, nullptr);
  inv->RefreshUi();  // the carried weapons, filled at their first showing in the scene
  ASSERT_EQ(inv->item[2]->ItemID, kDynamite);

  // 1. The piranha plant snaps at the character beside it, then falls to the sword.
  {
    qb::GameObject& plant = callUp(1);
    auto* p = plant.getComponent<piranhaplant_AI>();
    ASSERT_NE(p, nullptr);
    play(0.4);
    heal();
    place(plant.transform().position().x - 0.3f);
    ASSERT_TRUE(playUntil([&] { return !p->atkAllow; }, 2.0)) << "the plant did not snap";
    play(0.2);
    shot("01-plant-snaps");
    ASSERT_TRUE(playUntil([&] { return vitals().heath < 100.0f; }, 1.0)) << "the bite never landed";
    heal();
    ASSERT_TRUE(swordDown(plant, 4.0)) << "the sword did not cut the plant down";
    play(0.1);
    shot("02-plant-dies");
  }

  // 2. The ant walks up and bites; the sword.
  {
    qb::GameObject& ant = callUp(2);
    heal();
    place(ant.transform().position().x - 1.2f);
    ASSERT_TRUE(playUntil([&] { return vitals().heath < 100.0f; }, 4.0)) << "the ant never bit";
    shot("03-ant-bites");
    heal();
    ASSERT_TRUE(swordDown(ant, 4.0));
    play(0.1);
    shot("04-ant-dies");
  }

  // 3. The witch casts; her fireball flies at the character; the bow brings her down.
  {
    qb::GameObject& witch = callUp(3);
    heal();
    place(witch.transform().position().x - 2.5f);
    ASSERT_TRUE(playUntil([&] { return !world().findObjectsOfType<fire>().empty(); }, 4.0)) << "no fireball";
    play(0.1);
    shot("05-witch-casts");
    ASSERT_TRUE(playUntil([&] { return vitals().heath < 100.0f; }, 2.0)) << "the fireball missed";
    tap("HUD/Slots/Slot2/Tap");
    ASSERT_TRUE(playUntil([&] { return inv->item[1]->Ammo > 0; }, 10.0));
    const qb::Handle<qb::GameObject> alive = witch.handle();
    ASSERT_TRUE(playUntil(
        [&] {
          if (!alive) return true;
          heal();
          if (inv->item[1]->Ammo > 0) fireAt(alive->transform().position().x);
          return !alive;
        },
        15.0))
        << "the bow did not bring the witch down";
    play(0.1);
    shot("06-witch-dies");
  }

  // 4. The light bulb charges on the character and bursts in a flash that floods the room.
  {
    qb::GameObject& bulb = callUp(4);
    auto* b = bulb.getComponent<EnemyAI_LightBulb>();
    const qb::Handle<qb::GameObject> alive = bulb.handle();
    heal();
    ASSERT_TRUE(playUntil(
        [&] {
          if (alive) place(alive->transform().position().x - 0.2f, alive->transform().position().y);
          return !alive || (b->mylight && b->mylight->intensity > 2.2f);
        },
        5.0))
        << "the bulb never charged";
    shot("07-bulb-charges");
    ASSERT_TRUE(playUntil(
        [&] {
          if (alive) place(alive->transform().position().x - 0.2f, alive->transform().position().y);
          return !alive;
        },
        3.0));
    const GlobalLight* g = GlobalLight::instance.get();
    ASSERT_NE(g, nullptr);
    EXPECT_GT(g->light->intensity, 15.0f) << "no blinding flash";
    play(0.05);
    shot("08-bulb-bursts");
    // The green guy's pen is next door and its sign may already have called it up: it can
    // turn at the dreams lying about, find the character and wear it down during this wait.
    ASSERT_TRUE(playUntil(
        [&] {
          heal();
          return g->light->intensity == 1.0f;
        },
        12.0))
        << "the flash never faded";
  }

  // 5. The green guy sees the character ahead, charges and leaps; the sword.
  {
    ASSERT_TRUE(player_->activeInHierarchy()) << "the character fell before the green guy's turn";
    qb::GameObject& guy = callUp(5);
    auto* gg = guy.getComponent<GreenGuy_AI>();
    heal();
    play(0.5);
    // Stand 4 units ahead of wherever it faces.
    const float dir = gg->movingRight ? 1.0f : -1.0f;
    place(guy.transform().position().x + 4.0f * dir);
    player_->getComponent<qb::Rigidbody>()->setConstraints(qb::RigidbodyConstraints::FreezeAll);
    ASSERT_TRUE(playUntil([&] { return !gg->jumpSkill; }, 3.0)) << "it never leapt";
    play(0.15);
    shot("09-green-guy-leaps");
    player_->getComponent<qb::Rigidbody>()->setConstraints(qb::RigidbodyConstraints::FreezeRotation);
    heal();
    ASSERT_TRUE(swordDown(guy, 8.0));
    play(0.1);
    shot("10-green-guy-dies");
  }

  // 6. The ghost raises two skeletons beside the character; the sword.
  {
    qb::GameObject& ghost = callUp(6);
    heal();
    place(ghost.transform().position().x - 1.5f);
    // A ghost the green guy's chase already called up may have summoned moments ago: its next
    // pair is due within its 4 s.
    ASSERT_TRUE(playUntil([&] { return world().findObjectsOfType<skeleton_AI>().size() >= 2; }, 4.5)) << "no skeletons";
    play(0.5);
    shot("11-ghost-summons");
    place(ghost.transform().position().x - 0.35f);
    ASSERT_TRUE(swordDown(ghost, 4.0));
    play(0.1);
    shot("12-ghost-dies");
    for (auto* s : world().findObjectsOfType<skeleton_AI>()) world().destroy(&s->gameObject());
  }

  // 7. The halo ghost raises clothed skeletons; dynamite at its feet, then the sword.
  {
    qb::GameObject& halo = callUp(7);
    auto* h = halo.getComponent<ghostHalo_AI>();
    heal();
    place(halo.transform().position().x - 1.6f);
    ASSERT_TRUE(playUntil([&] { return world().findObjectsOfType<Skeleton_cloth_AI>().size() >= 2; }, 2.0));
    play(0.5);
    shot("13-halo-ghost-summons");
    tap("HUD/Slots/Slot3/Tap");
    input().setStick("aim", {0.3f, 1.0f});  // a high lob that lands by the ghost
    play(0.15);
    input().setStick("aim", {0.0f, 0.0f});
    play(0.1);
    ASSERT_EQ(world().findObjectsOfType<dynamite>().size(), 1u) << "the dynamite was not thrown";
    const float before = h->currentHeath();
    ASSERT_TRUE(playUntil([&] { return world().findObjectsOfType<dynamite>().empty(); }, 4.0));
    shot("14-dynamite-blast");
    EXPECT_LT(h->currentHeath(), before) << "the blast missed the halo ghost";
    heal();
    place(halo.transform().position().x - 0.35f);
    ASSERT_TRUE(swordDown(halo, 4.0));
    play(0.1);
    shot("15-halo-ghost-dies");
    for (auto* s : world().findObjectsOfType<Skeleton_cloth_AI>()) world().destroy(&s->gameObject());
  }

  // 8. The lava pit: a skeleton dropped in burns; then the character walks in.
  {
    // Whatever the fight called up on the way (a green guy's chase can pass a sign) is cleared,
    // and any flash has faded, so the pit is seen as it is.
    for (auto* b : world().findObjectsOfType<EnemyAI_LightBulb>()) world().destroy(&b->gameObject());
    ASSERT_TRUE(playUntil([&] { return GlobalLight::instance->light->intensity == 1.0f; }, 12.0));
    qb::GameObject* pool = world().find("LavaPool");
    ASSERT_NE(pool, nullptr);
    const float lx = pool->transform().position().x;
    qb::GameObject* skel = world().instantiate(*qb::Template::get("templates/skeleton.json"), qb::Vec3(lx, 0.6f, 0.0f));
    const qb::Handle<qb::GameObject> burning = skel->handle();
    place(lx - 1.5f);
    ASSERT_TRUE(playUntil([&] { return !burning; }, 3.0)) << "the skeleton did not burn";
    shot("16-lava-takes-a-skeleton");
    input().pressKey("D");
    ASSERT_TRUE(playUntil([&] { return vitals().heath <= 0.0f; }, 3.0)) << "the lava did not kill the character";
    input().releaseKey("D");
    play(0.1);
    shot("17-lava-takes-the-character");
  }
}

}  // namespace
}  // namespace game::test
