// Room spawn points, meetings and joint rooms, the spawn point remover and the overlap probes.
#include "engine/core/GameObject.h"
#include "game/dungeon/Dung1Spawner.h"
#include "game/dungeon/StageLayout.h"
#include "tests/game/dungeon/DungeonFixture.h"

namespace game::test {
namespace {

// Fixture for rooms placed far from the origin, at (40, 40), by hand-made spawn points. Each test
// builds its generator through gen(), puts spawn points or rooms into the world, runs the clock,
// then reads the budget left (NumRoom) and the maps standing.
struct SpawnPoints : DungeonTest {
  // The generator is made on first use and kept in gen_. Equal minimum and maximum fix the budget
  // at 10, so a test can read spent units straight from NumRoom.
  Dungeon1_Template& gen() {
    if (!gen_) {
      gen_ = &bareGenerator();
      gen_->MinNumRoom = gen_->MaxNumRoom = 10;
    }
    return *gen_;
  }
  // The direction is written after the template is instantiated but before time runs, so it is in
  // place when the spawner makes its attempt.
  Dung1Spawner& spawnPoint(const std::string& name, qb::Vec2 at, int direction) {
    qb::GameObject* g = world().instantiate("templates/room_spawn_point.json", qb::Vec3(at, 0.0f));
    g->setName(name);
    auto* s = g->getComponent<Dung1Spawner>();
    s->SpawnDirection = direction;
    return *s;
  }
  /// Rooms standing, by map path.
  std::vector<std::string> standing() {
    std::vector<std::string> out;
    for (const auto& r : StageLayout::of(gen()).rooms) out.push_back(r.map);
    return out;
  }
  Dungeon1_Template* gen_ = nullptr;
};

TEST_F(SpawnPoints, AnAttemptSpendsOneUnitAndDrawsFromItsDirectionsList) {
  struct Case {
    int direction;
    const char* list;  // "" for none
  };
  const Case cases[] = {{1, "t_"}, {2, "b_"}, {3, "l_"}, {4, "r_"}, {0, ""}, {5, ""}, {-1, ""}};
  for (const Case& c : cases) {
    Dungeon1_Template& g = gen();
    Dung1Spawner& s = spawnPoint("SP_X", qb::Vec2(40.0f, 40.0f), c.direction);
    const auto alive = s.gameObject().handle();
    runSeconds(0.05);
    EXPECT_EQ(g.NumRoom, 10);
    runSeconds(0.1);
    EXPECT_EQ(g.NumRoom, 9) << "direction " << c.direction;
    // The room it placed may already have removed it; only a live spawn point can be asked.
    if (alive) {
      EXPECT_FALSE(s.spawn) << "direction " << c.direction;
    }
    const auto rooms = standing();
    if (!*c.list) {
      EXPECT_TRUE(rooms.empty()) << "direction " << c.direction;
    } else {
      ASSERT_EQ(rooms.size(), 1u) << "direction " << c.direction;
      EXPECT_NE(rooms[0].find(std::string("/") + c.list), std::string::npos) << rooms[0];
    }
    // It leaves 3 s after its attempt (sooner when the room it placed removes it, as a room
    // removes every spawn point in its own cell).
    runSeconds(2.9);
    EXPECT_EQ(bool(alive), !*c.list) << "direction " << c.direction;
    runSeconds(0.15);
    EXPECT_FALSE(alive);
    world().clear();
    gen_ = nullptr;
  }
}

TEST_F(SpawnPoints, MeetingSpawnPointsPlaceTheJointRoomTheirMarkersCallFor) {
  struct Case {
    const char *a, *b;
    qb::Vec2 at;
    const char* joint;  // "" for none
  };
  const Case cases[] = {
      {"SP_B", "SP_L", {40, 40}, "j_bl"},
      {"SP_R", "SP_B", {40, 40}, "j_br"},
      {"SP_T", "SP_L", {40, 40}, "j_tl"},
      {"SP_T", "SP_R", {40, 40}, "j_tr"},
      {"SP_B", "SP_T", {40, 40}, "j_bt"},
      {"SP_L", "SP_R", {40, 40}, "j_lr"},
      {"Spawn", "Point", {40, 40}, ""},
      {"SP_B", "SP_B", {40, 40}, ""},
      {"SP_L", "Point", {40, 40}, ""},
      // Next to the world origin (the entry room's neighbours at the 4-unit pitch): no joint room.
      {"SP_B", "SP_L", {4, 0}, ""},
      {"SP_T", "SP_R", {0, -4}, ""},
  };
  for (const Case& c : cases) {
    Dungeon1_Template& g = gen();
    spawnPoint(c.a, c.at, 2);
    spawnPoint(c.b, c.at, 3);
    runSeconds(0.4);
    // They met before their attempts: neither spends budget or places an ordinary room.
    EXPECT_EQ(g.NumRoom, 10) << c.a << "+" << c.b;
    const auto rooms = standing();
    if (!*c.joint) {
      EXPECT_TRUE(rooms.empty()) << c.a << "+" << c.b << " at " << c.at.x << "," << c.at.y;
    } else {
      ASSERT_EQ(rooms.size(), 1u) << c.a << "+" << c.b;
      EXPECT_EQ(rooms[0], std::string("rooms/dungeon/") + c.joint + ".tmj");
    }
    world().clear();
    gen_ = nullptr;
  }
}

TEST_F(SpawnPoints, ARemoverTakesSpawnPointsBeforeTheirAttempt) {
  Dungeon1_Template& g = gen();
  const auto s = spawnPoint("SP_L", qb::Vec2(40, 40), 3).gameObject().handle();
  world().instantiate("templates/room_remover.json", qb::Vec3(40, 40, 0));
  // Twice the 0.15 s by which a lone spawn point has made its attempt, so a budget still at 10
  // means the point went before trying.
  runSeconds(0.3);
  EXPECT_FALSE(s);
  EXPECT_EQ(g.NumRoom, 10);
  EXPECT_TRUE(standing().empty());
}

TEST_F(SpawnPoints, OverlappingRoomsRemoveTheNewerOrBothWhenUnderPointTwoSecondsApart) {
  struct Case {
    float apart;  // seconds between the two rooms
    bool firstStands, secondStands;
  };
  // Rooms 0 or 0.1 s apart both go, at 0.3 s the older one stays, and at 3.2 s the older one no
  // longer removes a newcomer.
  const Case cases[] = {{0.0f, false, false}, {0.1f, false, false}, {0.3f, true, false}, {3.2f, true, true}};
  for (const Case& c : cases) {
    Dungeon1_Template& g = gen();
    const qb::TiledMapRef& room = g.close[1];
    qb::GameObject* a = g.placeRoom(room, qb::Vec3(40, 40, 0), qb::Vec3(0.0f));
    // At 0 the clock does not run between the two placements, so both rooms enter the world at the
    // same moment.
    if (c.apart > 0) runSeconds(c.apart);
    qb::GameObject* b = g.placeRoom(room, qb::Vec3(40, 40, 0), qb::Vec3(0.0f));
    ASSERT_TRUE(a && b);
    const auto ha = a->handle(), hb = b->handle();
    runSeconds(0.2);
    EXPECT_EQ(bool(ha), c.firstStands) << c.apart << " s apart";
    EXPECT_EQ(bool(hb), c.secondStands) << c.apart << " s apart";
    world().clear();
    gen_ = nullptr;
  }
}

}  // namespace
}  // namespace game::test
