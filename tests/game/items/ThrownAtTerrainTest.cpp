// Thrown axes and fireballs against the stone of every room map and of the boss hall: from air
// in each room, an axe thrown up, level, slightly and steeply down sticks where it meets the stone
// (never passing through it) and is collected from there; a fireball bursts at the wall it meets.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/physics/EdgeCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tiled/TiledMap.h"
#include "game/GameRegistration.h"
#include "game/enemies/fire.h"
#include "game/hud/UI_Inventory.h"
#include "game/items/axe_bullet.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

// An axe's speed off the hand: its throw of 200 over one 0.02 s step on 0.6 kg, units/s.
constexpr float kAxeSpeed = 200.0f * 0.02f / 0.6f;

class ThrownAtTerrain : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    registerGameComponents(qb::ComponentRegistry::global());  // what the rooms' objects carry
  }
  /// Every room map the game builds with stone in it: the dungeon's rooms and the halls.
  static std::vector<std::string> maps() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(fs::path(QB_SOURCE_ASSETS) / "rooms" / "dungeon"))
      if (e.path().extension() == ".tmj") out.push_back("rooms/dungeon/" + e.path().filename().string());
    std::sort(out.begin(), out.end());
    for (const char* hall : {"rooms/boss_hall.tmj", "rooms/training.tmj"}) out.push_back(hall);
    return out;
  }
  /// Builds a map at the origin; its terrain tile layer.
  const qb::MapTileLayer* load(const std::string& path) {
    const qb::Json node = {{"name", "Room"}, {"components", qb::Json::array({{{"type", "TiledMap"}, {"map", path}}})}};
    qb::GameObject* room = world().createFromNode(node, "test");
    steps();
    for (const auto& l : room->getComponent<qb::TiledMap>()->tileLayers())
      if (l.name == "Terrain") return &l;
    return nullptr;
  }
  /// The free cell (no tile on any layer that collides) from which a throw along `deg` at
  /// `speed` (units/s, falling at `gravity` units/s^2) meets stone tagged "BigRoom" inside the map
  /// after the longest flight, from 0.8 units on (the fastest axe at the stone); false when the
  /// room has none (every such throw leaves by an opening).
  bool throwSpot(const qb::TiledMap& map, float deg, qb::Vec2* at, float speed = 0.0f, float gravity = 0.0f) {
    const qb::Vec2 dir(std::cos(deg / 57.29578f), std::sin(deg / 57.29578f));
    const auto& layers = map.tileLayers();
    const qb::MapTileLayer& t = layers.front();
    float best = 0.0f;
    for (int row = 0; row < t.height; ++row)
      for (int col = 0; col < t.width; ++col) {
        bool free = true;
        for (const auto& l : layers)
          if (l.name == "Terrain" || l.name.find("Ledge") != std::string::npos)
            free = free && l.gids[static_cast<size_t>(row * l.width + col)] == 0;
        if (!free) continue;
        const qb::Vec2 c = t.origin + qb::Vec2((static_cast<float>(col) + 0.5f) * t.tileSize.x,
                                               -(static_cast<float>(row) + 0.5f) * t.tileSize.y);
        // The flight, in 0.01 s pieces (a straight line when nothing falls).
        qb::Vec2 p = c, v = speed > 0.0f ? dir * speed : dir * 10.0f;
        float flown = 0.0f;
        for (int i = 0; i < 300; ++i) {
          const qb::Vec2 next = p + v * 0.01f;
          v.y -= gravity * 0.01f;
          const float len = glm::length(next - p);
          const qb::RaycastHit hit = physics().raycast(p, (next - p) / len, len, qb::LayerMask::all(), false);
          if (hit) {
            const float d = flown + hit.distance;
            if (d > std::max(0.8f, best) && d < 3.5f && hit.collider->gameObject().compareTag("BigRoom") &&
                !outside(t, hit.point)) {
              best = d;
              *at = c;
            }
            break;
          }
          flown += len;
          p = next;
          if (outside(t, p)) break;
        }
      }
    return best > 0.0f;
  }
  static bool outside(const qb::MapTileLayer& t, qb::Vec2 p) {
    return p.x < t.origin.x || p.y > t.origin.y || p.x > t.origin.x + static_cast<float>(t.width) * t.tileSize.x ||
           p.y < t.origin.y - static_cast<float>(t.height) * t.tileSize.y;
  }
  qb::TiledMap& room() { return *world().find("Room")->getComponent<qb::TiledMap>(); }
  /// Whether a point lies inside the map's stone (its terrain cell holds a tile).
  static bool inStone(const qb::MapTileLayer& t, qb::Vec2 p) {
    const int col = static_cast<int>(std::floor((p.x - t.origin.x) / t.tileSize.x));
    const int row = static_cast<int>(std::floor((t.origin.y - p.y) / t.tileSize.y));
    if (col < 0 || row < 0 || col >= t.width || row >= t.height) return true;  // out of the map
    return t.gids[static_cast<size_t>(row * t.width + col)] != 0;
  }
};

TEST_F(ThrownAtTerrain, AxesStickInTheStoneOfEveryRoomAtEveryAngle) {
  const float angles[] = {60.0f, 0.0f, -15.0f, -70.0f, 180.0f, 195.0f, 250.0f};
  for (const std::string& path : maps()) {
    SCOPED_TRACE(path);
    world().clear();
    const qb::MapTileLayer* terrain = load(path);
    ASSERT_NE(terrain, nullptr);
    struct Thrown {
      float deg;
      qb::Vec2 from;
      qb::Handle<qb::GameObject> go;
    };
    std::vector<Thrown> thrown;
    for (float deg : angles) {
      qb::Vec2 at(0.0f);
      if (!throwSpot(room(), deg, &at, kAxeSpeed, 9.81f)) continue;
      auto tpl = qb::Template::get("templates/projectile_4.json");
      thrown.push_back({deg, at, world().instantiate(*tpl, qb::Vec3(at, 0.0f), qb::Vec3(0.0f, 0.0f, deg))->handle()});
    }
    ASSERT_GE(thrown.size(), 4u) << "too few throws found in the room";
    seconds(2.5);
    for (const Thrown& t : thrown) {
      ASSERT_TRUE(t.go) << t.deg;
      const axe_bullet* axe = t.go->getComponent<axe_bullet>();
      EXPECT_TRUE(axe->lockRot) << "thrown at " << t.deg << " degrees, it never stuck";
      const qb::Vec2 p(t.go->transform().position());
      // Stuck at the face of the stone, not behind it: a little way back toward the hand is air.
      EXPECT_FALSE(outside(*terrain, p)) << "thrown at " << t.deg << " degrees it left the room";
      const qb::Vec2 back = glm::normalize(t.from - p);
      EXPECT_FALSE(inStone(*terrain, p + back * 0.25f) && inStone(*terrain, p + back * 0.45f))
          << "thrown at " << t.deg << " degrees it stuck deep inside the stone at " << p.x << ", " << p.y;
    }
  }
}

TEST_F(ThrownAtTerrain, AnAxeStuckInTheFloorIsCollectedByWalkingOverIt) {
  load("rooms/dungeon/l_hall.tmj");
  qb::Vec2 at(0.0f);
  ASSERT_TRUE(throwSpot(room(), -30.0f, &at, kAxeSpeed, 9.81f));
  auto tpl = qb::Template::get("templates/projectile_4.json");
  const auto axe = world().instantiate(*tpl, qb::Vec3(at, 0.0f), qb::Vec3(0.0f, 0.0f, -30.0f))->handle();
  seconds(1.5);
  ASSERT_TRUE(axe && axe->getComponent<axe_bullet>()->lockRot);
  auto& inv = world().createObject("Inventory").addComponent<UI_Inventory>();
  UI_Inventory::instance.set(&inv);
  steps();  // its first frame fills the slots from the save
  for (auto& slot : inv.item) slot = std::make_shared<Item>();
  inv.item[0]->ItemID = 32;
  inv.RefreshUi();  // the scene's first refresh fills every slot; the spent axe comes after it
  inv.item[0]->Ammo = 0;
  const qb::Vec3 p = axe->transform().position();
  character({p.x, p.y});
  seconds(0.5);
  EXPECT_FALSE(axe) << "never collected";
  EXPECT_EQ(inv.item[0]->Ammo, 1);
}

// The stone's outline is a thin line: a projectile faster than its own size each step can be on
// one side of it at one step and on the other at the next.
TEST_F(ThrownAtTerrain, FastAxesAndFireballsMeetAThinEdgeBetweenTwoSteps) {
  struct Case {
    bool axe;
    float speed;  // units/s, straight at the edge
    float gap;    // from the projectile's centre to the edge at the start, units
  };
  const Case cases[] = {
      {true, 12.0f, 0.45f}, {true, 15.0f, 0.45f}, {true, 25.0f, 0.75f}, {false, 10.0f, 0.5f}, {false, 10.0f, 0.7f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.axe ? "axe" : "fireball") << " at " << c.speed << ", gap " << c.gap);
    world().clear();
    qb::GameObject& edge = world().createObject("Edge");
    edge.setLayer(kTerrain);
    edge.setTag("BigRoom");
    // Axes fall onto a floor line; fireballs fly into a wall line.
    if (c.axe) edge.addComponent<qb::EdgeCollider>().setPoints({{-2.0f, 0.0f}, {2.0f, 0.0f}});
    else edge.addComponent<qb::EdgeCollider>().setPoints({{0.0f, -2.0f}, {0.0f, 2.0f}});
    steps();
    const qb::Vec3 at = c.axe ? qb::Vec3(0.0f, c.gap, 0.0f) : qb::Vec3(-c.gap, 0.0f, 0.0f);
    qb::GameObject* go =
        world().instantiate(*qb::Template::get(c.axe ? "templates/projectile_4.json" : "templates/fireball.json"), at,
                            qb::Vec3(0.0f, 0.0f, c.axe ? -90.0f : 0.0f));
    const qb::Handle<qb::GameObject> alive = go->handle();
    auto* rb = go->getComponent<qb::Rigidbody>();
    steps();  // the fireball sets its own speed before its first frame
    rb->setVelocity(c.axe ? qb::Vec2(0.0f, -c.speed) : qb::Vec2(c.speed, 0.0f));
    seconds(0.3);
    if (c.axe) {
      ASSERT_TRUE(alive);
      EXPECT_TRUE(go->getComponent<axe_bullet>()->lockRot) << "it went through the floor";
      EXPECT_NEAR(go->transform().position().y, 0.0f, 0.15f) << "it stuck away from the floor";  // within its size
    } else {
      EXPECT_FALSE(alive) << "it went through the wall";
    }
  }
}

TEST_F(ThrownAtTerrain, FireballsBurstAtTheWallsOfEveryRoom) {
  for (const std::string& path : maps()) {
    SCOPED_TRACE(path);
    world().clear();
    load(path);
    std::vector<std::pair<float, qb::Handle<qb::GameObject>>> balls;
    for (float deg : {0.0f, 180.0f, 90.0f, -90.0f, 45.0f}) {
      qb::Vec2 at(0.0f);
      if (!throwSpot(room(), deg, &at)) continue;
      auto tpl = qb::Template::get("templates/fireball.json");
      balls.push_back({deg, world().instantiate(*tpl, qb::Vec3(at, 0.0f), qb::Vec3(0.0f, 0.0f, deg))->handle()});
    }
    ASSERT_GE(balls.size(), 2u);
    seconds(0.5);  // 3.5 units at 10 units a second, and a little more
    for (const auto& [deg, go] : balls) EXPECT_FALSE(go) << "a fireball flying at " << deg << " crossed the wall";
  }
}

}  // namespace
}  // namespace game::test
