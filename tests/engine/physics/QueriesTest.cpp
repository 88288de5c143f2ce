// Queries by layer mask, layers from the settings file, the one-way platform and the shapes.
#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/core/DataError.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/physics/PlatformEffector.h"
#include "engine/physics/PolygonCollider.h"

namespace qb::test {
namespace {

// Places colliders at known coordinates and compares what rays, overlap tests and moving bodies
// find with results worked out from those coordinates. Layers come in first by number, as masks,
// and then by name from the settings, where they decide which bodies collide and which triggers
// report. Several queries run before any step and so must already see the new colliders.
class QueriesTest : public PhysicsFixture {};

// Keeps the order of the query's result, so comparing the names checks the order too.
std::vector<std::string> names(const std::vector<Collider*>& cs) {
  std::vector<std::string> out;
  for (Collider* c : cs) out.push_back(c->gameObject().name());
  return out;
}

TEST_F(QueriesTest, RaycastFindsTheNearestColliderAndSkipsIgnoreRaycast) {
  staticBox("Far", {3, 0}, {0.2f, 0.2f});
  staticBox("Near", {2, 0}, {0.2f, 0.2f}, 9);
  staticBox("Veil", {1, 0}, {0.2f, 0.2f}, PhysicsWorld::kIgnoreRaycastLayer);
  GameObject& behind = staticBox("Behind", {-1, 0}, {0.2f, 0.2f});
  (void)behind;
  RaycastHit hit = physics.raycast(Vec2(0, 0), Vec2(1, 0));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider->gameObject().name(), "Near");
  // Near is 0.2 wide and centred at x = 2, so its left face is at 1.9. The normal points back at
  // the ray, hence -1.
  EXPECT_NEAR(hit.distance, 1.9f, 1e-4f);
  EXPECT_NEAR(hit.point.x, 1.9f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
  // The mask leaves out Near's layer; the ray's length bounds the search; even a mask of only
  // layer 2 never hits.
  EXPECT_EQ(physics.raycast(Vec2(0, 0), Vec2(1, 0), 10.0f, LayerMask::of(0)).collider->gameObject().name(), "Far");
  // A length of 1.5 stops short of that face. Veil, at 0.9, is in reach but must not count.
  EXPECT_FALSE(physics.raycast(Vec2(0, 0), Vec2(1, 0), 1.5f));
  EXPECT_FALSE(physics.raycast(Vec2(0, 0), Vec2(1, 0), 10.0f, LayerMask::of(PhysicsWorld::kIgnoreRaycastLayer)));
  // Triggers are hit unless asked otherwise.
  world.find("Near")->getComponent<Collider>()->setTrigger(true);
  step();
  EXPECT_EQ(physics.raycast(Vec2(0, 0), Vec2(2, 0)).collider->gameObject().name(), "Near");
  EXPECT_EQ(physics.raycast(Vec2(0, 0), Vec2(1, 0), 10.0f, LayerMask::all(), false).collider->gameObject().name(),
            "Far");
}

TEST_F(QueriesTest, OverlapQueriesHonourMasksAndComeInCreationOrder) {
  staticBox("Wall", {0.1f, 0}, {0.2f, 0.2f}, 1);
  staticBox("Hero", {0, 0.1f}, {0.2f, 0.2f}, 8);
  staticBox("Imp", {0, 0}, {0.2f, 0.2f}, 9).getComponent<Collider>()->setTrigger(true);
  staticBox("Away", {5, 5}, {0.2f, 0.2f}, 9);
  const LayerMask heroAndImp{(1u << 8) | (1u << 9)};
  struct Case {
    const char* what;
    std::vector<Collider*> got;
    std::vector<std::string> want;
  };
  // Wall, Hero and Imp all touch the small circle at the origin, so only the masks and the trigger
  // flag tell them apart there. The turned box reaches 3.6 * cos 45° = 2.55 from its centre along
  // each axis, from about -0.05 to 5.05, and so touches those three and Away. Unturned it would be
  // a thin strip at y = 2.5 that meets none of them.
  const Case cases[] = {
      {"circle, all", physics.overlapCircle(Vec2(0, 0), 0.05f), {"Wall", "Hero", "Imp"}},
      {"circle, mask", physics.overlapCircle(Vec2(0, 0), 0.05f, heroAndImp), {"Hero", "Imp"}},
      {"circle, no triggers", physics.overlapCircle(Vec2(0, 0), 0.05f, heroAndImp, false), {"Hero"}},
      {"box, mask", physics.overlapBox(Vec2(0.2f, 0), Vec2(0.1f, 0.1f), 0.0f, LayerMask::of(1)), {"Wall"}},
      {"box, turned", physics.overlapBox(Vec2(2.5f, 2.5f), Vec2(7.2f, 0.05f), 45.0f), {"Wall", "Hero", "Imp", "Away"}},
      {"point", physics.overlapPoint(Vec2(-0.05f, 0.15f)), {"Hero"}},
      {"point, mask", physics.overlapPoint(Vec2(0.05f, 0.05f), LayerMask::of(9)), {"Imp"}},
      {"nothing", physics.overlapCircle(Vec2(-3, 0), 0.5f), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(names(c.got), c.want) << c.what;
}

TEST_F(QueriesTest, ShapesCoverWhatTheyShould) {
  GameObject& g = world.createObject("Shapes");
  auto& capsule = g.addComponent<CapsuleCollider>();
  capsule.setSize(Vec2(0.2f, 0.6f));
  capsule.setOffset(Vec2(-2.0f, 0.0f));
  auto& ell = g.addComponent<PolygonCollider>();  // an L: the notch at the upper right is empty
  ell.setPoints({{0, 0}, {1, 0}, {1, 0.4f}, {0.4f, 0.4f}, {0.4f, 1}, {0, 1}});
  auto& ring = g.addComponent<CircleCollider>();
  ring.setRadius(0.25f);
  ring.setOffset(Vec2(2.0f, 0.0f));
  step();
  struct Case {
    Vec2 p;
    bool inside;
  };
  // The points lie close to the outlines. The capsule has a radius of 0.1 and its upper cap is
  // centred at (-2, 0.2): (-2.09, 0.29) is 0.127 from there and so outside, though a plain box
  // would hold it. In the same way (0.7, 0.7) lies in the notch of the L, and (2.2, 0.2) is 0.283
  // from the circle's centre, past its 0.25.
  const Case cases[] = {{{-2.0f, 0.28f}, true},  {{-2.09f, -0.2f}, true}, {{-2.09f, 0.29f}, false},
                        {{-2.15f, 0.0f}, false}, {{0.2f, 0.8f}, true},    {{0.8f, 0.2f}, true},
                        {{0.7f, 0.7f}, false},   {{2.0f, 0.24f}, true},   {{2.2f, 0.2f}, false}};
  for (const Case& c : cases) EXPECT_EQ(!physics.overlapPoint(c.p).empty(), c.inside) << c.p.x << ", " << c.p.y;

  // Terrain edges hold a ball: an open line and a closed outline.
  for (bool loop : {false, true}) {
    GameObject& ground = world.createObject("Ground");
    auto& e = ground.addComponent<EdgeCollider>();
    e.setLoop(loop);
    e.setPoints({{-5, -1}, {5, -1}, {5, -0.5f}, {-5, -0.5f}});
    // The open case replaces the four points with one line. Both have an edge at y = -0.5, so a
    // ball of radius 0.1 ends at -0.4 either way.
    if (!loop) e.setPoints({{-5, -0.5f}, {5, -0.5f}});
    GameObject& ball = world.createObject("Ball");
    ball.transform().setPosition(Vec3(0.0f, 0.5f, 0.0f));
    ball.addComponent<Rigidbody>();
    ball.addComponent<CircleCollider>().setRadius(0.1f);
    step(150);
    EXPECT_NEAR(pos(ball).y, -0.4f, 0.01f) << "loop " << loop;
    EXPECT_EQ(rb(ball).velocity().y, 0.0f) << "loop " << loop;
    world.destroy(&ground);
    world.destroy(&ball);
    step();
  }
}

TEST_F(QueriesTest, OneWayPlatformLetsBodiesPassOneSide) {
  struct Case {
    const char* name;
    float startY, startVy, offset;
    bool endsOnTop;
  };
  // The platform's top is at 0.05 and the body reaches 0.1 below its centre, so standing on it
  // reads 0.15. A launch at 4 from -0.4 rises about 0.8, to roughly 0.4, high enough to land on
  // top if nothing stops it.
  const Case cases[] = {{"jump up through from below", -0.4f, 4.0f, 0.0f, true},
                        {"land from above", 0.8f, 0.0f, 0.0f, true},
                        {"offset 180: fall through from above", 0.8f, 0.0f, 180.0f, false},
                        {"offset 180: held from below", -0.4f, 4.0f, 180.0f, false}};
  for (const Case& c : cases) {
    GameObject& plat = staticBox("Plat", {0, 0}, {2.0f, 0.1f}, 3);  // top at 0.05
    plat.addComponent<PlatformEffector>().rotationalOffset = c.offset;
    GameObject& b = dynamicBox("Body", {0, c.startY}, {0.2f, 0.2f});
    rb(b).setVelocity(Vec2(0.0f, c.startVy));
    float highest = c.startY;
    for (int i = 0; i < 120; ++i) {
      step();
      highest = std::max(highest, pos(b).y);
    }
    if (c.endsOnTop) {
      EXPECT_NEAR(pos(b).y, 0.15f, 0.01f) << c.name;
      EXPECT_EQ(rb(b).velocity().y, 0.0f) << c.name;
    } else {
      EXPECT_LT(pos(b).y, -1.0f) << c.name;
    }
    // Ending below proves little here, since a body that had passed through could drop back. Its
    // highest point tells: blocked by the underside at -0.05, its centre stops near -0.15.
    if (c.startVy > 0.0f && c.offset == 180.0f) {
      EXPECT_LT(highest, -0.1f) << c.name << ": the underside held it";
    }
    world.destroy(&plat);
    world.destroy(&b);
    step();
  }
}

TEST_F(QueriesTest, OneWayOffsetSwitchedAtRunTimeDropsAStandingBody) {
  GameObject& plat = staticBox("Plat", {0, 0}, {2.0f, 0.1f}, 3);
  auto& eff = plat.addComponent<PlatformEffector>();
  staticBox("Floor", {0, -1.5f}, {4.0f, 1.0f}, 1);  // top at -1
  GameObject& b = dynamicBox("Body", {0, 0.4f}, {0.2f, 0.2f});
  step(60);
  ASSERT_NEAR(pos(b).y, 0.15f, 0.01f);
  eff.rotationalOffset = 180.0f;
  // In that time the body falls about 0.44, so its top edge is near -0.19, clear of the platform's
  // underside at -0.05, when the offset goes back.
  step(15);  // 0.3 s, as the drop-through platforms hold it
  eff.rotationalOffset = 0.0f;
  step(60);
  EXPECT_NEAR(pos(b).y, -0.9f, 0.01f) << "fell through and kept falling after the offset came back";
}

TEST_F(QueriesTest, SettingsFileNamesLayersAndInvulnerablePlayerPassesEnemies) {
  physics.loadSettings(QB_SOURCE_ASSETS "/settings/layers.json");
  const int player = layers::byName("Player"), ghost = layers::byName("PlayerInvulnerable");
  const int enemy = layers::byName("Enemy"), terrain = layers::byName("Terrain");
  ASSERT_EQ(player, 8);
  ASSERT_EQ(ghost, 14);
  ASSERT_GE(enemy, 0);
  ASSERT_GE(terrain, 0);
  EXPECT_EQ(layers::name(2), "Ignore Raycast");

  staticBox("Floor", {0, -0.5f}, {20.0f, 1.0f}, terrain);
  GameObject& foe = staticBox("Foe", {1.0f, 0.25f}, {0.2f, 0.4f}, enemy);  // hovers just above the floor
  foe.addComponent<Rigidbody>().setBodyType(BodyType::Kinematic);
  GameObject& area = world.createObject("Reach", &foe);  // the enemy's attack area
  area.setLayer(enemy);
  auto& reach = area.addComponent<BoxCollider>();
  reach.setTrigger(true);
  reach.setSize(Vec2(1.0f, 0.4f));
  auto& reachLog = area.addComponent<TriggerLog>();
  // The foe's left face is at 0.9, so a character 0.2 wide is stopped at 0.8. Unhindered, 90 steps
  // at speed 1 carry it to 1.8, beyond the foe's far side. Reach spans 0.5 to 1.5, so both paths
  // enter the attack area.
  for (int layer : {player, ghost}) {
    GameObject& hero = dynamicBox("Hero", {0, 0.2f}, {0.2f, 0.4f}, layer);
    hero.setTag("Player");
    reachLog.lines.clear();
    for (int i = 0; i < 90; ++i) {
      // Only the sideways speed is forced; the vertical one is passed back as it is, so gravity
      // and the floor still act.
      rb(hero).setVelocity(Vec2(1.0f, rb(hero).velocity().y));
      step();
    }
    if (layer == player) {
      EXPECT_LT(pos(hero).x, 0.81f) << "the enemy's body stops the character";
      EXPECT_GT(reachLog.count("stay"), 0);
    } else {
      EXPECT_GT(pos(hero).x, 1.3f) << "the invulnerable character walks through";
      EXPECT_TRUE(reachLog.lines.empty()) << "enemy attack areas do not notice it";
    }
    EXPECT_NEAR(pos(hero).y, 0.2f, 0.01f) << "terrain holds the character on layer " << layer;
    world.destroy(&hero);
    step();
  }

  // Switching layers at run time takes effect at the next step, and back again.
  GameObject& hero = dynamicBox("Hero", {1.0f, 0.2f}, {0.2f, 0.2f}, ghost);
  step();
  EXPECT_TRUE(reachLog.lines.empty());
  hero.setLayer(player);
  step();
  EXPECT_EQ(reachLog.count("enter"), 1);
  hero.setLayer(ghost);
  step();
  EXPECT_EQ(reachLog.lines.back(), "exit Hero");
}

TEST_F(QueriesTest, BadSettingsFilesNameTheFileAndTheProblem) {
  struct Case {
    const char* json;
    const char* says;
  };
  // Each case has one mistake: too few numbers, a layer number past 31, a repeated name, a name
  // that was never declared, and a misspelt key, which must be refused and not skipped.
  const Case cases[] = {{R"({"gravity": [0]})", "gravity"},
                        {R"({"layers": {"40": "Far"}})", "'40' is not a layer number"},
                        {R"({"layers": {"3": "A", "4": "A"}})", "used twice"},
                        {R"({"layers": {"3": "A"}, "collisions": {"A": ["Nope"]}})", "\"Nope\" is not a layer"},
                        {R"({"gravty": [0, 1]})", "'gravty' is not a physics setting"}};
  for (const Case& c : cases) {
    try {
      PhysicsSettings::fromJson(nlohmann::json::parse(c.json), "settings/test.json");
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const DataError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("settings/test.json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
  EXPECT_THROW(physics.loadSettings("settings/no-such-file.json"), DataError);
}

}  // namespace
}  // namespace qb::test
