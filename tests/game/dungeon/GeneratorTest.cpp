// The room generator: its budget, the closing of the lists, the walk back over removed rooms,
// the gates and the door check, and the monster draw.
#include <map>
#include <set>

#include "engine/core/GameObject.h"
#include "game/dungeon/StageLayout.h"
#include "game/dungeon/startDung1.h"
#include "game/items/ItemAsset.h"
#include "tests/game/dungeon/DungeonFixture.h"

namespace game::test {
namespace {

// Each case gives the bounds and the lowest and highest budget that 40 seeds must produce. The
// upper bound is left out, so 3 and 8 give 3 to 7 and 5 and 6 give just 5, while equal bounds such
// as 7 and 7 give that number itself.
TEST_F(DungeonTest, BudgetIsDrawnWithinItsBoundsUpperExcluded) {
  struct Case {
    int min, max, lo, hi;
  };
  const Case cases[] = {{7, 7, 7, 7}, {5, 6, 5, 5}, {3, 8, 3, 7}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    std::set<int> seen;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      // The budget is drawn during the generator's first tick, so the seed and both bounds must be
      // in place before it.
      world().seed(seed);
      Dungeon1_Template& gen = bareGenerator();
      gen.MinNumRoom = c.min;
      gen.MaxNumRoom = c.max;
      world().tick(1.0f / 60.0f);
      seen.insert(gen.budgetDrawn());
      EXPECT_EQ(gen.NumRoom, gen.budgetDrawn());
      // The old generator gets a tick to disappear before the next seed makes its own.
      world().destroy(&gen.gameObject());
      world().tick(1.0f / 60.0f);
    }
    // The set is sorted, so its two ends are the extremes seen. Equality demands that both ends of
    // the range really turn up, not just that no draw leaves it.
    EXPECT_EQ(*seen.begin(), c.lo) << c.min << ".." << c.max;
    EXPECT_EQ(*seen.rbegin(), c.hi) << c.min << ".." << c.max;
  }
}

// With one unit left, each of the four sides of the entry room still gets its room. The count goes
// 1, 0, -1, -2, -3, so running out of budget changes which rooms are drawn and does not stop
// openings from being filled.
TEST_F(DungeonTest, ABudgetOfOneRingsTheEntryRoomWithClosedRooms) {
  host().prefs().setInt("stage", 1);
  world().loadSceneNow(5);
  Dungeon1_Template* gen = Dungeon1_Template::instance.get();
  ASSERT_NE(gen, nullptr);
  // The scene's first-frame calls ran inside the load: the budget is drawn, no attempt made yet.
  gen->NumRoom = 1;
  runSeconds(1.0);
  // The first attempt spends the last unit and already draws from the closed rooms.
  EXPECT_EQ(gen->NumRoom, -3);
  const StageLayout L = StageLayout::of(*gen);
  ASSERT_EQ(L.rooms.size(), 5u);
  // A neighbour must open towards the entry room: the cell above it, (0, 1), takes the room that
  // opens at the bottom. Room 0 is the entry room and is skipped below, and a room in any other
  // cell makes the lookup throw.
  const std::map<std::pair<int, int>, std::string> expect = {{{0, 1}, "rooms/dungeon/close_b.tmj"},
                                                             {{1, 0}, "rooms/dungeon/close_l.tmj"},
                                                             {{-1, 0}, "rooms/dungeon/close_r.tmj"},
                                                             {{0, -1}, "rooms/dungeon/close_t.tmj"}};
  for (size_t i = 1; i < L.rooms.size(); ++i)
    EXPECT_EQ(L.rooms[i].map, expect.at({L.rooms[i].cell.x, L.rooms[i].cell.y}));
  // Calling it again keeps one closed room per list.
  gen->CloseTheDoor();
  EXPECT_EQ(gen->B_Room.size(), 1u);
  EXPECT_EQ(gen->T_Room.front().path, "rooms/dungeon/close_t.tmj");
}

struct Furnished : DungeonTest {
  /// A generator with four plain rooms in a row (no maps), as if they had grown.
  Dungeon1_Template& withRooms() {
    // The rooms are registered before the first tick, so the generator starts with the list
    // already filled. Room i stands at x = 4 * i, which lets a test tell a gate's room from its
    // position.
    Dungeon1_Template& gen = bareGenerator();
    for (int i = 0; i < 4; ++i) {
      qb::GameObject& r = world().createObject("Room" + std::to_string(i));
      r.transform().setPosition(qb::Vec3(4.0f * i, 0.0f, 0.0f));
      gen.Rooms.push_back(r.handle());
    }
    world().tick(1.0f / 60.0f);
    return gen;
  }
  int gatesIn(const Dungeon1_Template& gen, int room) {
    int n = 0;
    for (const auto& f : gen.furnishings()) n += f.kind == "gate" && f.room == room;
    return n;
  }
};

// Destroyed rooms keep their slots in the list as dead handles, so indices do not shift. From 3
// the walk passes the dead 3 and 2 and stops at 1, which puts the first gate at x = 4.
TEST_F(Furnished, TheFirstGateWalksBackOverRemovedRooms) {
  Dungeon1_Template& gen = withRooms();
  world().destroy(gen.Rooms[3].get());
  world().destroy(gen.Rooms[2].get());
  world().tick(1.0f / 60.0f);
  EXPECT_EQ(gen.walkBack(3), 1);
  gen.addExit();
  ASSERT_FALSE(gen.furnishings().empty());
  EXPECT_EQ(gen.furnishings().front().room, 1);
  ASSERT_TRUE(gen.door);
  EXPECT_FLOAT_EQ(gen.door->transform().position().x, 4.0f);
  for (const auto& f : gen.furnishings()) EXPECT_LE(f.room, 1);
}

TEST_F(Furnished, TheDoorCheckAddsAThirdGateOnlyWhenTheFirstIsGone) {
  for (bool removeDoor : {false, true}) {
    Dungeon1_Template& gen = withRooms();
    gen.addExit();
    if (removeDoor) world().destroy(gen.door.get());
    runSeconds(1.9);
    EXPECT_FALSE(gen.doorCheckDone());
    runSeconds(0.2);
    EXPECT_TRUE(gen.doorCheckDone());
    EXPECT_EQ(gen.furnishings().size(), removeDoor ? 3u : 2u);
    if (removeDoor) {
      EXPECT_EQ(gen.furnishings().back().room, 0);
      EXPECT_GE(gatesIn(gen, 0), 1);
    }
    // The second pass needs a world without the first pass's generator and rooms.
    world().clear();
  }
}

TEST_F(Furnished, RoomsRegisteredAfterThreeSecondsAreNeverFurnished) {
  Dungeon1_Template& gen = withRooms();
  runSeconds(2.9);
  EXPECT_TRUE(gen.furnishings().empty());
  runSeconds(0.2);
  ASSERT_EQ(gen.furnishings().size(), 6u);  // two gates, the clow, three chests
  qb::GameObject& late = world().createObject("Late");
  gen.Rooms.push_back(late.handle());
  // This takes the clock to about 5.3 seconds, past the door check as well, so neither step may
  // pick the late room, whose index is 4.
  runSeconds(2.2);
  for (const auto& f : gen.furnishings()) EXPECT_LT(f.room, 4);
}

TEST_F(DungeonTest, MonsterDrawsFollowEachStagesWeightsAndNeverAWeightOfZero) {
  world().instantiate("templates/item_asset.json", qb::Vec3(0.0f));
  Dungeon1_Template& gen = bareGenerator();
  qb::GameObject& setupObj = world().createObject("Setup");
  startDung1& setup = setupObj.addComponent<startDung1>();
  // Stage 1 is not in this table because it picks its weights at random; these six write fixed
  // ones.
  void (startDung1::*stages[])() = {&startDung1::stage2, &startDung1::stage3, &startDung1::stage4,
                                    &startDung1::stage5, &startDung1::stage6, &startDung1::stage7};
  for (auto stage : stages) {
    (setup.*stage)();
    const std::vector<int> w = gen.monsterListRate;
    ASSERT_EQ(w.size(), 9u);
    int sum = 0;
    for (int x : w) sum += x;
    std::vector<int> got(9, 0);
    const int draws = 4000;
    for (int i = 0; i < draws; ++i) {
      const int k = gen.getIDMonster();
      ASSERT_GE(k, 0);
      ASSERT_LT(k, 9);
      ++got[k];
    }
    EXPECT_EQ(gen.n, 9);
    // A share is the weight over the sum: weight 3 of 10 should come near 1200 of 4000 draws, give
    // or take 120. The spread of such a share is under 0.008, so 0.03 leaves ample room. A zero
    // weight gets no tolerance, since one hit would mean the draw's boundaries are off.
    for (int k = 0; k < 9; ++k) {
      if (w[k] == 0) EXPECT_EQ(got[k], 0) << "index " << k;
      else EXPECT_NEAR(got[k] / double(draws), w[k] / double(sum), 0.03) << "index " << k;
    }
  }
}

}  // namespace
}  // namespace game::test
