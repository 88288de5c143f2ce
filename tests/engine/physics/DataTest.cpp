// The physics components from data: classes and fields by name, and the messages bad values get.
#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/DataError.h"
#include "engine/core/Template.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/physics/PlatformEffector.h"
#include "engine/physics/RegisterPhysics.h"

namespace qb::test {
namespace {

// Turns JSON into templates and checks the outcome: values read back from the instantiated
// components in one test, the text of the thrown DataError in the other. Component types appear in
// the JSON as strings, so they are put into the global registry once, before the first test runs.
class PhysicsDataTest : public PhysicsFixture {
 protected:
  static void SetUpTestSuite() { registerPhysicsComponents(ComponentRegistry::global()); }
};

TEST_F(PhysicsDataTest, TemplatesSetBodiesAndCollidersByName) {
  auto tpl = Template::fromJson(nlohmann::json::parse(R"({
    "name": "Axe", "layer": 11,
    "components": [
      {"type": "Rigidbody", "bodyType": "kinematic", "mass": 0.3, "gravityScale": 0.5, "drag": 0.1,
       "constraints": ["x", "rotation"], "centreOfMass": [0.2, 0], "continuous": true},
      {"type": "CapsuleCollider", "size": [0.2, 0.6], "direction": "horizontal", "isTrigger": true,
       "offset": [0.1, 0], "friction": 0.2, "bounciness": 0.5},
      {"type": "EdgeCollider", "points": [[0, 0], [1, 0], [1, 1]], "loop": true},
      {"type": "PlatformEffector", "rotationalOffset": 180}
    ]})"),
                                "templates/axe.json");
  GameObject* g = world.instantiate(*tpl);
  auto* body = g->getComponent<Rigidbody>();
  // ASSERT and not EXPECT, because the lines below use the pointer.
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->bodyType(), BodyType::Kinematic);
  EXPECT_FLOAT_EQ(body->mass(), 0.3f);
  EXPECT_FLOAT_EQ(body->gravityScale(), 0.5f);
  EXPECT_TRUE(body->continuous());
  // The two names in the list are combined as flags: "x" gives FreezePositionX and "rotation"
  // gives FreezeRotation.
  EXPECT_EQ(body->constraints(), RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation);
  EXPECT_EQ(body->centreOfMass(), Vec2(0.2f, 0.0f));
  auto* cap = g->getComponent<CapsuleCollider>();
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(cap->direction(), CapsuleDirection::Horizontal);
  EXPECT_TRUE(cap->isTrigger());
  EXPECT_EQ(cap->offset(), Vec2(0.1f, 0.0f));
  EXPECT_FLOAT_EQ(cap->bounciness(), 0.5f);
  EXPECT_TRUE(g->getComponent<EdgeCollider>()->loop());
  EXPECT_FLOAT_EQ(g->getComponent<PlatformEffector>()->rotationalOffset, 180.0f);
  // A step is run first, so that the physics world has taken in the new colliders when they are
  // asked.
  step();
  EXPECT_TRUE(cap->inSimulation());
  EXPECT_TRUE(g->getComponent<EdgeCollider>()->inSimulation());
}

TEST_F(PhysicsDataTest, BadValuesNameTheFileAndTheField) {
  const char* cases[][2] = {
      {R"({"type": "Rigidbody", "bodyType": "floaty"})", "bodyType"},
      {R"({"type": "Rigidbody", "constraints": ["z"]})", "constraints"},
      {R"({"type": "CapsuleCollider", "direction": "up"})", "direction"},
      {R"({"type": "BoxCollider", "size": 3})", "size"},
  };
  for (auto& c : cases) {
    // Each case is a single component, wrapped here in the smallest template around it, so the bad
    // field is the only thing there is to refuse.
    const auto doc = nlohmann::json::parse(std::string(R"({"name": "Bad", "components": [)") + c[0] + "]}");
    try {
      Template::fromJson(doc, "templates/bad.json");
      // Reached only when nothing was thrown. ADD_FAILURE does not end the test, so the remaining
      // cases still run.
      ADD_FAILURE() << c[0] << " was accepted";
    } catch (const DataError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("templates/bad.json"), std::string::npos) << what;
      EXPECT_NE(what.find(c[1]), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace qb::test
