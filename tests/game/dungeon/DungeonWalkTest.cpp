// A seeded stage played headless: the character walks from the entry room through the rooms to
// its right the way a player would (running, jumping whatever stops it), photographed in each
// room; and a fall out of the stage lands on the floor under the world, back in the entry room.
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/core/Layers.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSystem.h"
#include "game/dungeon/StageLayout.h"
#include "game/dungeon/WorldFloor.h"
#include "game/player/CharacterController2D.h"
#include "game/player/Player.h"
#include "tests/game/dungeon/DungeonFixture.h"

namespace game::test {
namespace {

struct Walk : DungeonTest {
  /// Loads stage 1 with a seed and lets it grow past the door check; `quiet` leaves every
  /// monster spot empty (all weight on index 2), so the walk meets rooms, not fights.
  Dungeon1_Template& grow(std::uint64_t seed, bool quiet = false) {
    host().prefs().setInt("stage", 1);
    world().seed(seed);
    world().loadSceneNow(5);
    if (quiet) Dungeon1_Template::instance->monsterListRate = {0, 0, 1, 0, 0, 0, 0, 0, 0};
    runSeconds(5.3);
    return *Dungeon1_Template::instance.get();
  }
  /// Rooms standing in a row to the right of the entry room, joined left to right, with no way
  /// down through their floors (the walk keeps to the floor line).
  static int corridorLength(const StageLayout& L) {
    int n = 0;
    for (int x = 0;; ++x) {
      const StageLayout::Room *a = nullptr, *b = nullptr;
      for (const auto& r : L.rooms) {
        if (r.cell.x == x && r.cell.y == 0) a = &r;
        if (r.cell.x == x + 1 && r.cell.y == 0) b = &r;
      }
      if (!a || !b || !(a->openings & SideR) || !(b->openings & SideL) || (b->openings & SideB)) return n;
      ++n;
    }
  }
  /// A stage gate in the entry room or the three to its right would end the walk (it moves the
  /// run on to the next stage).
  static bool gateOnTheWay() {
    const Dungeon1_Template& gen = *Dungeon1_Template::instance.get();
    for (const auto& f : gen.furnishings()) {
      if (f.kind != "gate" || !f.object) continue;
      const qb::Vec3 p = f.object->transform().position();
      if (p.x > -gen.pitch * 0.5f && p.x < gen.pitch * 3.5f && std::fabs(p.y) < gen.pitch * 0.5f) return true;
    }
    return false;
  }
  bool play(const std::function<bool()>& done, double seconds, const std::function<void()>& each = {}) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
      if (done()) return true;
      if (each) each();
      world().tick(1.0f / 60.0f);
    }
    return done();
  }
  void shot(const std::string& name) {
    const std::string p = shots_ + "/" + name + ".png";
    std::string error;
    EXPECT_TRUE(host().render().saveScreenshot(p, &error)) << error;
    std::printf("screenshot %s\n", p.c_str());
  }
  std::string shots_ = qb::test::makeTempDir("dungeon-walk");
};

TEST_F(Walk, FromTheEntryRoomThroughTheRoomsToItsRight) {
  // The search draws nothing; the walk itself is photographed.
  qb::RenderSystem& render = host().render();
  render.setDrawOnDemand(true);
  std::uint64_t seed = 0;
  for (std::uint64_t s = 1; s <= 80 && !seed; ++s)
    if (corridorLength(StageLayout::of(grow(s, true))) >= 3 && !gateOnTheWay()) seed = s;
  render.setDrawOnDemand(false);
  ASSERT_NE(seed, 0u) << "no stage 1 seed up to 80 with three rooms in a row right of the entry room";
  std::printf("stage 1, seed %llu\n", static_cast<unsigned long long>(seed));
  Player* p = Player::Instance.get();
  ASSERT_NE(p, nullptr);
  auto* mover = p->gameObject().getComponent<CharacterController2D>();
  auto* body = p->gameObject().getComponent<qb::Rigidbody>();
  world().tick(1.0f / 60.0f);
  shot("0-entry-room");

  // Run right; whatever stops the run (a step, a ledge, a monster) is jumped, and so is a gap
  // in the floor ahead (a way down to the room below: this walk stays on the floor line).
  auto& in = host().input();
  qb::PhysicsWorld& physics = host().physics();
  qb::LayerMask ground{(1u << qb::layers::byName("Terrain")) | (1u << qb::layers::byName("Platform"))};
  in.pressKey("D");
  int stalled = 0;
  bool jumping = false;
  auto drive = [&] {
    if (jumping) {
      in.releaseKey("W");
      jumping = false;
    }
    const bool grounded = p->Ground && mover->m_Grounded;
    stalled = grounded && std::fabs(body->velocity().x) < 0.3f ? stalled + 1 : 0;
    const qb::Vec3 at = p->transform().position();
    const bool gapAhead =
        grounded &&
        !physics.raycast(qb::Vec2(at.x + 0.3f, at.y - 0.1f), qb::Vec2(0.0f, -1.0f), 0.4f, ground, false).collider;
    if (stalled >= 4 || gapAhead) {
      in.pressKey("W");
      jumping = true;
      stalled = 0;
    }
  };
  const float pitch = Dungeon1_Template::instance->pitch;
  for (int room = 1; room <= 3; ++room) {
    const float target = room * pitch - 0.3f;
    ASSERT_TRUE(play([&] { return p->transform().position().x > target; }, 12.0, drive))
        << "room " << room << ": the character stopped at " << p->transform().position().x << ", "
        << p->transform().position().y;
    EXPECT_GT(p->transform().position().y, -2.0f) << "it stays on the floor line of the rooms";
    shot(std::to_string(room) + "-room-" + std::to_string(room));
  }
  in.releaseKey("D");
}

TEST_F(Walk, AFallOutOfTheStageLandsBackInTheEntryRoom) {
  Dungeon1_Template& gen = grow(3);
  ASSERT_TRUE(gen.doorCheckDone());
  Player* p = Player::Instance.get();
  ASSERT_NE(p, nullptr);
  // Far outside the rooms, as if it had left through an opening to nowhere.
  p->transform().setPosition(qb::Vec3(-30.0f, 10.0f, 0.0f));
  const qb::Vec2 home = gen.entrySpot();
  ASSERT_TRUE(play([&] { return std::fabs(p->transform().position().x - home.x) < 0.01f; }, 10.0));
  EXPECT_NEAR(p->transform().position().y, home.y + 0.235f, 0.05f);
  runSeconds(0.5);
  EXPECT_NEAR(p->transform().position().y, home.y + 0.225f, 0.03f) << "it stands on the entry room's floor";
  int returned = 0;
  for (auto* f : world().findObjectsOfType<WorldFloor>()) returned += f->returned;
  EXPECT_EQ(returned, 1);
}

}  // namespace
}  // namespace game::test
