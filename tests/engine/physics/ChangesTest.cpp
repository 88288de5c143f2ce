// Changes reach the simulation at the next step: the physics world looks again only at bodies and
// colliders whose fields, layer, enabled state or transforms (their own or a parent's) changed,
// so each kind of change must be noticed on its own, after everything has long stood still.
#include "tests/engine/physics/PhysicsFixture.h"

#include <functional>

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/RegisterPhysics.h"

namespace qb::test {
namespace {

class ChangesTest : public PhysicsFixture {
 protected:
  static void SetUpTestSuite() { registerPhysicsComponents(ComponentRegistry::global()); }

  // Stage (root) > Room at (1, 0) > Shelf: a static 2 x 0.2 box whose top is at y = 0.1, with a
  // crate resting on i Another room stands at (10, 5).
  void build() {
    world.clear();
    physics.setLayersCollide(5, 0, false);
    GameObject& stage = world.createObject("Stage");
    room = &world.createObject("Room", &stage);
    room->transform().setLocalPosition(Vec3(1.0f, 0.0f, 0.0f));
    other = &world.createObject("OtherRoom", &stage);
    other->transform().setLocalPosition(Vec3(10.0f, 5.0f, 0.0f));
    shelf = &world.createObject("Shelf", room);
    shelfBox = &shelf->addComponent<BoxCollider>();
    shelfBox->setSize(Vec2(2.0f, 0.2f));
    crate = &dynamicBox("Crate", {1.0f, 0.3f}, {0.2f, 0.2f});
    step(60);  // the crate settles and falls asleep; nothing has changed for many steps
    restY = pos(*crate).y;
  }

  // Centre and size of the shelf as the simulation holds i
  Vec2 centre() const {
    auto [lo, hi] = shelfBox->bounds();
    return (lo + hi) * 0.5f;
  }
  Vec2 extent() const {
    auto [lo, hi] = shelfBox->bounds();
    return hi - lo;
  }
  bool crateFalls() { return rb(*crate).velocity().y < -0.01f; }

  GameObject* room = nullptr;
  GameObject* other = nullptr;
  GameObject* shelf = nullptr;
  BoxCollider* shelfBox = nullptr;
  GameObject* crate = nullptr;
  float restY = 0.0f;
};

TEST_F(ChangesTest, EachKindOfChangeIsSeenAtTheNextStep) {
  build();
  const float skin = 0.01f;  // Box2D's polygon skin around a box, and float slack
  ASSERT_NEAR(centre().x, 1.0f, skin);
  ASSERT_NEAR(extent().x, 2.0f, skin);
  ASSERT_FALSE(crateFalls());
  ASSERT_TRUE(rb(*crate).isSleeping()) << "the crate rests before the change";

  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<bool()> seen;
  };
  const auto near = [skin](Vec2 a, Vec2 b) { return std::abs(a.x - b.x) < skin && std::abs(a.y - b.y) < skin; };
  const Case cases[] = {
      {"size", [&] { shelfBox->setSize(Vec2(3.0f, 0.2f)); }, [&] { return near(extent(), Vec2(3.0f, 0.2f)); }},
      {"offset", [&] { shelfBox->setOffset(Vec2(0.0f, -2.0f)); },
       [&] { return near(centre(), Vec2(1.0f, -2.0f)) && crateFalls(); }},
      {"size set by name from data",
       [&] {
         struct NoRefs : RefResolver {
           GameObject* resolveObject(const std::string&) override { return nullptr; }
         } none;
         shelfBox->classInfo()->field("size")->set(*shelfBox, Json::array({0.5, 0.2}), none);
       },
       [&] { return near(extent(), Vec2(0.5f, 0.2f)); }},
      {"trigger",
       [&] {
         shelfBox->setTrigger(true);
         rb(*crate).wakeUp();  // a solid turned trigger does not wake what sleeps on it
       },
       [&] { return crateFalls(); }},
      {"disabled", [&] { shelfBox->setEnabled(false); }, [&] { return !shelfBox->inSimulation() && crateFalls(); }},
      {"layer that does not meet the crate's", [&] { shelf->setLayer(5); }, [&] { return crateFalls(); }},
      {"parent deactivated", [&] { room->setActive(false); },
       [&] { return !shelfBox->inSimulation() && crateFalls(); }},
      {"grandparent moved", [&] { world.find("Stage")->transform().setPosition(Vec3(0.0f, -3.0f, 0.0f)); },
       [&] { return near(centre(), Vec2(1.0f, -3.0f)) && crateFalls(); }},
      {"parent scaled", [&] { room->transform().setLocalScale(Vec3(2.0f, 1.0f, 1.0f)); },
       [&] { return near(extent(), Vec2(4.0f, 0.2f)); }},
      {"parent turned", [&] { room->transform().setLocalEulerAngles(Vec3(0.0f, 0.0f, 90.0f)); },
       [&] { return near(extent(), Vec2(0.2f, 2.0f)); }},
      {"moved to another parent", [&] { shelf->transform().setParent(&other->transform(), false); },
       [&] { return near(centre(), Vec2(10.0f, 5.0f)) && crateFalls(); }},
      {"given a body by a new parent",
       [&] {
         GameObject& cart = world.createObject("Cart");
         cart.transform().setPosition(Vec3(1.0f, 0.0f, 0.0f));
         auto& body = cart.addComponent<Rigidbody>();
         body.setBodyType(BodyType::Kinematic);
         body.setVelocity(Vec2(0.0f, -5.0f));
         shelf->transform().setParent(&cart.transform());
       },
       [&] { return near(centre(), Vec2(1.0f, -5.0f * Time::kFixedStep)); }},
      // The sleeping crate's own body.
      {"velocity of a sleeping body", [&] { rb(*crate).setVelocity(Vec2(0.0f, 3.0f)); },
       [&] { return pos(*crate).y > restY + 0.03f; }},
      {"sleeping body moved by its transform", [&] { crate->transform().setPosition(Vec3(-4.0f, 2.0f, 0.0f)); },
       [&] { return std::abs(pos(*crate).x + 4.0f) < 1e-5f && crateFalls(); }},
      {"sleeping body under a moved parent",
       [&] {
         crate->transform().setParent(&room->transform());
         room->transform().setPosition(Vec3(1.0f, 5.0f, 0.0f));
       },
       [&] { return pos(*crate).y > 5.0f && centre().y > 4.9f; }},
  };
  for (const Case& c : cases) {
    build();
    c.change();
    step();
    EXPECT_TRUE(c.seen()) << c.what;
  }
}

}  // namespace
}  // namespace qb::test
