// Monster spawn points: the draw that leaves spots empty, sleeping monsters, the "Eye" area.
#include "engine/core/GameObject.h"
#include "engine/ui/UiText.h"
#include "game/dungeon/SpawnMonster.h"
#include "game/dungeon/startDung1.h"
#include "tests/game/dungeon/DungeonFixture.h"

namespace game::test {
namespace {

// Places spawn points by hand beside a bare generator, writes the generator's weight list, steps
// the world and checks what each point holds. SetUp puts the item asset object and the generator
// in the world before any spot exists, and the tests write monsterListRate before they place a
// spot. Spots and monsters can vanish during a step, so tests keep handles wherever that may
// happen. The stage tests at the end use the plain fixture and read back the weights and room
// bounds that stage setup wrote into the generator.
struct Monsters : DungeonTest {
  void SetUp() override {
    DungeonTest::SetUp();
    world().instantiate("templates/item_asset.json", qb::Vec3(0.0f));
    gen = &bareGenerator();
  }
  // Nothing has been drawn yet when this returns: the world has not stepped, so a caller can still
  // set fields such as fixedMonster on the spot.
  SpawnMonster& spot(qb::Vec2 at) {
    return *world().instantiate("templates/monster_spawn.json", qb::Vec3(at, 0.0f))->getComponent<SpawnMonster>();
  }
  /// A trigger area with a body, named as given, at a place.
  qb::GameObject& area(const std::string& name, qb::Vec2 at) {
    // Kinematic, so the area stays where it is put instead of falling away from the spot under
    // test.
    const qb::Json node = {
        {"name", name},
        {"layer", 2},
        {"position", {at.x, at.y}},
        {"components", qb::Json::array({{{"type", "Rigidbody"}, {"bodyType", "kinematic"}},
                                        {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 2}}}})}};
    return *world().createFromNode(node, "test");
  }
  // Points into the world, so a test that clears the world must make a new generator and set this
  // again.
  Dungeon1_Template* gen = nullptr;
};

TEST_F(Monsters, IndexTwoOnTheFirstDrawLeavesTheSpotEmpty) {
  gen->monsterListRate = {1, 0, 2, 3, 0, 0, 2, 0, 0};  // index 2 holds 2 of 8
  std::vector<qb::Handle<SpawnMonster>> spots;
  // Handles, not references: a spot that draws nothing is destroyed during the run below, and its
  // handle then tests false.
  for (int i = 0; i < 400; ++i) spots.push_back(&spot(qb::Vec2(100.0f + i, 100.0f)));
  runSeconds(0.05);
  int empty = 0;
  for (auto& s : spots) {
    if (!s) {
      ++empty;
      continue;
    }
    ASSERT_TRUE(s->monster);
    EXPECT_FALSE(s->monster->activeSelf());  // created asleep
  }
  // 400 spots at 2/8 give about 100 empty ones. The tolerance accepts roughly 72 to 128, a little
  // over three standard deviations (about 0.022 each) either way.
  EXPECT_NEAR(empty / 400.0, 0.25, 0.07);
  // The generator's own count must match exactly, whatever the draw gave.
  EXPECT_EQ(gen->emptySpawns(), empty);
}

TEST_F(Monsters, OnlyAnAreaNamedExactlyEyeWakesTheMonster) {
  // With all the weight on index 0 the draw cannot land on index 2, so the spot survives and the
  // reference to it stays usable.
  gen->monsterListRate = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* name;
    bool wakes;
  };
  // The three near misses rule out trimming spaces, ignoring case and matching only the start of
  // the name.
  for (const Case c : {Case{"Eye", true}, Case{"Eye ", false}, Case{"eye", false}, Case{"EyeArea", false}}) {
    SpawnMonster& s = spot(qb::Vec2(10, 10));
    runSeconds(0.05);
    ASSERT_TRUE(s.monster);
    qb::GameObject& a = area(c.name, qb::Vec2(10, 10));
    runSeconds(0.1);
    EXPECT_EQ(s.monster->activeSelf(), c.wakes) << "'" << c.name << "'";
    // Leaving puts it back to sleep where it stands.
    world().destroy(&a);
    runSeconds(0.1);
    EXPECT_FALSE(s.monster->activeSelf()) << "'" << c.name << "'";
    // Every case uses the same place, so the monster and the spot both go before the next area
    // appears there.
    world().destroy(s.monster.get());
    world().destroy(&s.gameObject());
    runSeconds(0.05);
  }
}

TEST_F(Monsters, AKilledMonstersSpotGoesAtTheNextStepSomethingOverlapsIt) {
  gen->monsterListRate = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  SpawnMonster& s = spot(qb::Vec2(10, 10));
  runSeconds(0.05);
  ASSERT_TRUE(s.monster);
  // Taken while the spot is alive; the reference cannot be used to ask whether it has gone.
  const auto h = s.gameObject().handle();
  world().destroy(s.monster.get());
  runSeconds(0.2);
  EXPECT_TRUE(h);  // nothing overlaps it: it waits
  // The name is not "Eye": any overlap makes the spot notice that its monster is gone, not just
  // the one that wakes monsters.
  area("Dust", qb::Vec2(10, 10));
  runSeconds(0.05);
  EXPECT_FALSE(h);
}

TEST_F(Monsters, ASpotRemovedWithItsRoomTakesItsSleepingMonster) {
  gen->monsterListRate = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  SpawnMonster& s = spot(qb::Vec2(10, 10));
  runSeconds(0.05);
  // Copied out first, because the spot that holds it is about to be destroyed.
  const auto m = s.monster;
  ASSERT_TRUE(m);
  world().destroy(&s.gameObject());
  runSeconds(0.05);
  EXPECT_FALSE(m);
}

TEST_F(Monsters, ANamedMonsterIsMadeWithoutADrawOnlyWhereTheStageHasItsKind) {
  struct Case {
    std::vector<int> weights;
    const char* made;  // what every named spot holds; nullptr: empty
    int empty;         // spots left empty
  };
  const Case cases[] = {
      {{0, 0, 1, 0, 0, 1, 0, 0, 0}, "LightBulb", 0},  // any draw would leave the spot empty half the time
      {{1, 0, 0, 0, 0, 0, 0, 0, 0}, "Skeleton", 0},   // no bulbs in this stage: the spot draws
      {{0, 0, 1, 0, 0, 0, 0, 0, 0}, nullptr, 2},      // ... and may draw nothing at all
  };
  for (const Case& c : cases) {
    // Clearing also removes what SetUp made, so the item asset and the generator are both rebuilt
    // before new spots are placed.
    world().clear();
    world().instantiate("templates/item_asset.json", qb::Vec3(0.0f));
    gen = &bareGenerator();
    gen->monsterListRate = c.weights;
    auto named = [&](qb::Vec2 at) {
      SpawnMonster& s = spot(at);
      // An index into the weight list. It counts only if that entry is above zero: the first case
      // has weight 1 at index 5, while the other two have 0 there and fall back to the draw.
      s.fixedMonster = 5;
      return s.gameObject().handle();
    };
    // The spots stand 30 units apart, so the "Eye" area placed on the first one below does not
    // reach the second.
    const auto a = named(qb::Vec2(10, 10)), b = named(qb::Vec2(40, 10));
    runSeconds(0.05);
    EXPECT_EQ(gen->emptySpawns(), c.empty) << c.weights[0];
    for (const auto& h : {a, b}) {
      if (!c.made) {
        EXPECT_FALSE(h);
        continue;
      }
      ASSERT_TRUE(h);
      SpawnMonster* s = h->getComponent<SpawnMonster>();
      ASSERT_TRUE(s->monster);
      EXPECT_EQ(s->monster->name(), c.made);
      EXPECT_FALSE(s->monster->activeSelf());
    }
    // Waking is checked only for the bulb case; the other two end here.
    if (!c.made || std::string(c.made) != "LightBulb") continue;
    EXPECT_EQ(gen->monstersCreated().at(5), 2);
    qb::GameObject& eye = area("Eye", qb::Vec2(10, 10));
    runSeconds(0.1);
    EXPECT_TRUE(a->getComponent<SpawnMonster>()->monster->activeSelf());
    EXPECT_FALSE(b->getComponent<SpawnMonster>()->monster->activeSelf());  // rooms away: asleep
    world().destroy(&eye);
    runSeconds(0.1);
    EXPECT_FALSE(a->getComponent<SpawnMonster>()->monster->activeSelf());
  }
}

TEST_F(DungeonTest, StageSetupWritesEachStagesWeightsAndBounds) {
  struct Case {
    int stored;
    std::vector<int> weights;  // empty: the scene's own (untouched)
    int min, max;
  };
  const Case cases[] = {
      {2, {1, 0, 2, 3, 0, 0, 2, 2, 0}, 30, 41}, {3, {1, 1, 1, 3, 0, 0, 3, 3, 0}, 41, 52},
      {4, {1, 2, 1, 3, 1, 0, 2, 2, 0}, 51, 61}, {5, {1, 3, 1, 2, 1, 2, 1, 1, 0}, 51, 61},
      {6, {1, 2, 3, 2, 1, 2, 1, 1, 1}, 60, 70}, {7, {0, 2, 1, 1, 2, 1, 1, 2, 1}, 70, 81},
  };
  for (const Case& c : cases) {
    host().prefs().setInt("stage", c.stored);
    // No step runs between the load and the checks, so the preference must be stored first and the
    // setup must finish within the load itself.
    world().loadSceneNow(5);
    Dungeon1_Template* gen = Dungeon1_Template::instance.get();
    ASSERT_NE(gen, nullptr);
    EXPECT_EQ(gen->monsterListRate, c.weights) << "stage " << c.stored;
    EXPECT_EQ(gen->MinNumRoom, c.min) << "stage " << c.stored;
    EXPECT_EQ(gen->MaxNumRoom, c.max) << "stage " << c.stored;
  }
  // A stored stage the game never writes is set aside like a damaged preference: stage 1.
  for (int stored : {9, -1, 65536}) {
    host().prefs().setInt("stage", stored);
    world().loadSceneNow(5);
    Dungeon1_Template* gen = Dungeon1_Template::instance.get();
    ASSERT_NE(gen, nullptr);
    // Stage 1 picks its weights at random from several lists, so only their presence is checked;
    // the bounds of 5 and 20 tell it from the other stages.
    EXPECT_FALSE(gen->monsterListRate.empty()) << "stage " << stored << " sets up stage 1";
    EXPECT_EQ(gen->MinNumRoom, 5) << "stage " << stored;
    EXPECT_EQ(gen->MaxNumRoom, 20) << "stage " << stored;
    EXPECT_FALSE(host().prefs().hasKey("stage")) << "stage " << stored << " is set aside";
  }
}

TEST_F(DungeonTest, StageOneHoldsOnlyOneKindAboutOneRunInElevenEach) {
  Dungeon1_Template& gen = bareGenerator();
  startDung1& setup = world().createObject("Setup").addComponent<startDung1>();
  const std::vector<int> only0 = {1, 0, 0, 0, 0, 0, 0, 0, 0}, only3 = {0, 0, 0, 1, 0, 0, 0, 0, 0},
                         usual = {1, 0, 3, 3, 0, 0, 1, 0, 0};
  int n0 = 0, n3 = 0, nu = 0;
  const int runs = 2200;
  for (int i = 0; i < runs; ++i) {
    // Each call overwrites the generator's list, so one generator serves every run.
    setup.stage1();
    n0 += gen.monsterListRate == only0;
    n3 += gen.monsterListRate == only3;
    nu += gen.monsterListRate == usual;
  }
  // The three lists differ, so a run counts at most once; a sum equal to runs proves that no
  // fourth list turned up.
  EXPECT_EQ(n0 + n3 + nu, runs);
  // 2200 / 11 is 200 expected; 60 either way is more than four standard deviations (about 13.5
  // each).
  EXPECT_NEAR(n0, runs / 11.0, 60);
  EXPECT_NEAR(n3, runs / 11.0, 60);
  EXPECT_EQ(gen.MinNumRoom, 5);  // stage 1 leaves the bounds alone
}

TEST_F(DungeonTest, AnAbsentStagePlaysAsStageOneButTheLabelShowsZero) {
  world().loadSceneNow(5);
  runSeconds(0.05);
  Dungeon1_Template* gen = Dungeon1_Template::instance.get();
  ASSERT_NE(gen, nullptr);
  // Nine weights show that stage setup ran although no stage was stored.
  ASSERT_EQ(gen->monsterListRate.size(), 9u);
  qb::GameObject* label = world().find("HUD/StageLabel");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getComponent<qb::UiText>()->text, "Stage - 0");
  host().prefs().setInt("stage", 3);
  world().loadSceneNow(5);
  runSeconds(0.05);
  // Looked up again after the second load rather than through the pointer from the first.
  EXPECT_EQ(world().find("HUD/StageLabel")->getComponent<qb::UiText>()->text, "Stage - 3");
}

}  // namespace
}  // namespace game::test
