// Bodies: forces in the continuous mode, exact zeros at rest, constraints, the centre of mass,
// transforms and bodies following each other, drawing between steps, and refused input.
#include "tests/engine/physics/PhysicsFixture.h"

#include <cmath>

#include "engine/physics/Collider.h"

namespace qb::test {
namespace {

// Drives the physics world through the fixture: the tests build one or more objects, run whole
// fixed steps and read back velocities, positions or overlap results. Setters and forces are
// called between steps and their effect is checked after a later one. Where a test loops over
// cases they share one world, so the case's object is destroyed and a step run before the next is
// built.
class BodiesTest : public PhysicsFixture {};

TEST_F(BodiesTest, ForceChangesVelocityByForceTimesStepOverMass) {
  physics.setGravity(Vec2(0.0f));
  struct Case {
    float mass;
    Vec2 force;
  };
  // The expected speed is force * step / mass. A force of 10 on a mass of 1 gives 10 * 0.02 / 1 =
  // 0.2, and 20 on 0.05 gives 8, so light and heavy bodies are both covered.
  const Case cases[] = {{1.0f, {10.0f, 0.0f}}, {0.5f, {0.0f, -3.0f}}, {2.5f, {7.0f, 7.0f}}, {0.05f, {20.0f, 1.0f}}};
  for (const Case& c : cases) {
    GameObject& g = dynamicBox("b", {0, 0}, {0.2f, 0.2f});
    ASSERT_TRUE(rb(g).setMass(c.mass));
    step();  // the body enters the world at rest
    rb(g).addForce(c.force);
    step();
    const Vec2 expect = c.force * Time::kFixedStep / c.mass;
    EXPECT_NEAR(rb(g).velocity().x, expect.x, 1e-5f * (1.0f + std::abs(expect.x))) << "mass " << c.mass;
    EXPECT_NEAR(rb(g).velocity().y, expect.y, 1e-5f * (1.0f + std::abs(expect.y))) << "mass " << c.mass;
    step();  // a force lasts one step only
    EXPECT_NEAR(rb(g).velocity().x, expect.x, 1e-5f * (1.0f + std::abs(expect.x)));
    world.destroy(&g);
    step();
  }
}

// Two indexes are kept: the first step with the crate within 0.004 of the ground, and the first
// from then on with a vertical speed of exactly 0. They may be the same step and at most two
// apart. The comparison with 0 has no tolerance on purpose: a leftover such as 1e-6 would fail.
TEST_F(BodiesTest, RestingOnFlatGroundReadsExactlyZeroAfterEachDrop) {
  staticBox("Ground", {0, -0.5f}, {4.0f, 1.0f});  // top at y = 0
  GameObject& b = dynamicBox("Crate", {0, 1.0f}, {0.3f, 0.3f});
  for (int drop = 0; drop < 2; ++drop) {
    int touched = -1, rested = -1;
    for (int i = 0; i < 200 && rested < 0; ++i) {
      step();
      const float bottom = pos(b).y - 0.15f;
      if (touched < 0 && bottom < 0.004f) touched = i;
      if (touched >= 0 && rb(b).velocity().y == 0.0f) rested = i;
    }
    ASSERT_GE(touched, 0) << "drop " << drop;
    ASSERT_GE(rested, 0) << "drop " << drop;
    EXPECT_LE(rested - touched, 2) << "drop " << drop;
    for (int i = 0; i < 60; ++i) {
      step();
      ASSERT_EQ(rb(b).velocity().y, 0.0f) << "drop " << drop << ", step " << i << " after rest";
    }
    // Lift it for the second drop.
    b.transform().setPosition(Vec3(0.0f, 0.8f, 0.0f));
  }
}

TEST_F(BodiesTest, FreeFlightApexIsNotSnappedToZero) {
  // Only bodies touching something are rounded to rest; a thrown body keeps tiny speeds.
  GameObject& b = dynamicBox("Ball", {0, 0}, {0.1f, 0.1f});
  // Ten steps of gravity take away 10 * 0.1962 = 1.962, which leaves 0.0005 of this launch speed;
  // an eleventh takes it to about -0.196. Either value is non-zero and under the 0.3 checked
  // below.
  rb(b).setVelocity(Vec2(0.0f, 9.81f * Time::kFixedStep * 10.0f + 5e-4f));
  for (int i = 0; i < 11; ++i) step();
  EXPECT_NE(rb(b).velocity().y, 0.0f);
  EXPECT_LT(std::abs(rb(b).velocity().y), 0.3f);
}

TEST_F(BodiesTest, ConstraintsFreezeAxesAndFreeAgain) {
  physics.setGravity(Vec2(0.0f));
  struct Case {
    RigidbodyConstraints c;
    bool x, y, turn;
  };
  // The flags say what may still change: x, y and the turn about z. FreezePositionX, for example,
  // must hold x while y and the angle move.
  const Case cases[] = {{RigidbodyConstraints::FreezePositionX, false, true, true},
                        {RigidbodyConstraints::FreezePositionY, true, false, true},
                        {RigidbodyConstraints::FreezeRotation, true, true, false},
                        {RigidbodyConstraints::FreezeAll, false, false, false}};
  for (const Case& k : cases) {
    GameObject& g = dynamicBox("b", {1, 1}, {0.2f, 0.2f});
    rb(g).setConstraints(k.c);
    step();
    for (int i = 0; i < 10; ++i) {
      // A force is used up by one step, so it is added again before each of the ten.
      rb(g).addForce(Vec2(5.0f, 5.0f));
      rb(g).setAngularVelocity(90.0f);
      step();
    }
    const Vec2 p = pos(g);
    EXPECT_EQ(p.x != 1.0f, k.x) << static_cast<unsigned>(k.c);
    EXPECT_EQ(p.y != 1.0f, k.y) << static_cast<unsigned>(k.c);
    EXPECT_EQ(g.transform().localEulerAngles().z != 0.0f, k.turn) << static_cast<unsigned>(k.c);
    if (!k.x) {
      // A frozen axis must not store up speed either, or the body would shoot off when freed.
      EXPECT_EQ(rb(g).velocity().x, 0.0f);
    }
    if (!k.y) {
      EXPECT_EQ(rb(g).velocity().y, 0.0f);
    }
    // Freed, the body moves on every axis again.
    rb(g).setConstraints(RigidbodyConstraints::None);
    rb(g).addForce(Vec2(5.0f, 5.0f));
    rb(g).setAngularVelocity(90.0f);
    step(2);
    EXPECT_NE(pos(g).x, p.x);
    EXPECT_NE(pos(g).y, p.y);
    world.destroy(&g);
    step();
  }
}

TEST_F(BodiesTest, CentreOfMassIsInTheObjectsOwnFrameAndMirrorsWithIt) {
  physics.setGravity(Vec2(0.0f));
  GameObject& g = dynamicBox("Axe", {2, 0}, {0.4f, 0.1f});
  EXPECT_TRUE(rb(g).setCentreOfMass(Vec2(0.2f, 0.0f)));
  step();
  // The offset of 0.2 is added to the object's x of 2. After a half turn about y it points the
  // other way, 2 - 0.2 = 1.8, while the local value read back stays 0.2.
  EXPECT_NEAR(rb(g).worldCentreOfMass().x, 2.2f, 1e-5f);
  g.transform().setEulerAngles(Vec3(0, 180, 0));
  step();
  EXPECT_NEAR(rb(g).worldCentreOfMass().x, 1.8f, 1e-5f);
  EXPECT_NEAR(rb(g).centreOfMass().x, 0.2f, 1e-6f);
  // A force acts at the centre of mass: it pushes without turning.
  rb(g).addForce(Vec2(0.0f, 10.0f));
  step(3);
  EXPECT_EQ(rb(g).angularVelocity(), 0.0f);
  rb(g).resetCentreOfMass();
  step();
  EXPECT_NEAR(rb(g).worldCentreOfMass().x, pos(g).x, 1e-5f);
}

TEST_F(BodiesTest, TransformAndBodyFollowEachOther) {
  staticBox("Ground", {0, -0.5f}, {10.0f, 1.0f});
  GameObject& body = dynamicBox("Hero", {0, 2.0f}, {0.3f, 0.4f});
  GameObject& pivot = world.createObject("Pivot", &body);
  pivot.transform().setLocalPosition(Vec3(0.3f, 0.0f, 0.0f));
  pivot.addComponent<CircleCollider>().setRadius(0.05f);
  step(5);
  EXPECT_LT(pos(body).y, 2.0f) << "the body's fall is written to the transform";
  EXPECT_EQ(pivot.getComponent<Collider>()->attachedRigidbody(), &rb(body))
      << "a child collider rides on the parent's body";
  // Moving the transform teleports the body, which keeps falling from there.
  body.transform().setPosition(Vec3(3.0f, 3.0f, 0.0f));
  step();
  EXPECT_NEAR(pos(body).x, 3.0f, 1e-6f);
  EXPECT_LT(pos(body).y, 3.0f);
  // The pivot sits 0.3 to the side, at 3.3, and the hero's own box ends at 3.15, so only the
  // pivot's circle can cover this point.
  EXPECT_FALSE(physics.overlapPoint(Vec2(3.3f, pos(body).y)).empty()) << "the pivot's collider went along";
  // A collider with no body anywhere up the chain is static.
  GameObject& rock = staticBox("Rock", {-3, 2}, {0.2f, 0.2f});
  step(10);
  EXPECT_EQ(pos(rock), Vec2(-3.0f, 2.0f));
  EXPECT_EQ(rock.getComponent<Collider>()->attachedRigidbody(), nullptr);
}

TEST_F(BodiesTest, FacingLeftMirrorsColliders) {
  for (bool withBody : {false, true}) {
    GameObject& g = world.createObject("Guy");
    // Without gravity the body stays at the origin, so the same points can be tested with and
    // without one.
    if (withBody) g.addComponent<Rigidbody>().setGravityScale(0.0f);
    auto& c = g.addComponent<BoxCollider>();
    c.setSize(Vec2(0.2f, 0.2f));
    c.setOffset(Vec2(0.5f, 0.3f));
    GameObject& eye = world.createObject("Eye", &g);
    eye.transform().setLocalPosition(Vec3(1.0f, 0.0f, 0.0f));
    eye.addComponent<CircleCollider>().setRadius(0.1f);
    step();
    EXPECT_FALSE(physics.overlapPoint(Vec2(0.5f, 0.3f)).empty());
    EXPECT_FALSE(physics.overlapPoint(Vec2(1.0f, 0.0f)).empty());
    g.transform().setEulerAngles(Vec3(0, 180, 0));
    step();
    // The old spot must be empty as well as the mirrored one filled, or a stale shape left behind
    // would go unnoticed.
    EXPECT_TRUE(physics.overlapPoint(Vec2(0.5f, 0.3f)).empty()) << "body " << withBody;
    EXPECT_FALSE(physics.overlapPoint(Vec2(-0.5f, 0.3f)).empty()) << "body " << withBody;
    EXPECT_FALSE(physics.overlapPoint(Vec2(-1.0f, 0.0f)).empty()) << "child, body " << withBody;
    g.transform().setEulerAngles(Vec3(0, 0, 0));
    step();
    EXPECT_FALSE(physics.overlapPoint(Vec2(0.5f, 0.3f)).empty()) << "body " << withBody;
    world.destroy(&g);
    step();
  }
}

TEST_F(BodiesTest, RenderingInterpolatesBetweenTheLastTwoSteps) {
  physics.setGravity(Vec2(0.0f));
  GameObject& g = dynamicBox("Arrow", {0, 0}, {0.1f, 0.1f});
  rb(g).setVelocity(Vec2(1.0f, 0.0f));
  world.tick(Time::kFixedStep);         // enters the world and moves 0.02
  world.tick(Time::kFixedStep * 1.5f);  // one more step, half way to the next
  const float x = pos(g).x;
  ASSERT_NEAR(x, 0.04f, 1e-5f);
  ASSERT_TRUE(g.transform().hasRenderOverride());
  const float drawn = g.transform().renderMatrix()[3][0];
  // The second tick lasts 0.03 s: one step to x = 0.04 and 0.01 s left over. That makes stepAlpha
  // about 0.5 and the drawn x 0.04 - 0.02 * 0.5 = 0.03.
  EXPECT_NEAR(drawn, x - 0.02f * (1.0f - world.time().stepAlpha), 1e-5f);
  EXPECT_GT(world.time().stepAlpha, 0.4f);
  // At rest the transform is drawn as it is.
  rb(g).setVelocity(Vec2(0.0f));
  step(2);
  EXPECT_FALSE(g.transform().hasRenderOverride());
}

TEST_F(BodiesTest, BadInputIsRefusedNamingTheObjectAndTheWorldKeepsStepping) {
  log::setCapture(true);
  // This first take throws its text away, so that earlier messages cannot satisfy the name search
  // below.
  log::takeCaptured();
  GameObject& flat = staticBox("FlatCrate", {0, 0}, {0.0f, 1.0f});
  GameObject& ball = world.createObject("Ball");
  ball.addComponent<Rigidbody>();
  ball.addComponent<CircleCollider>().setRadius(-1.0f);
  GameObject& b = dynamicBox("Runner", {5, 5}, {0.2f, 0.2f});
  step();
  EXPECT_FALSE(flat.getComponent<Collider>()->inSimulation());
  EXPECT_FALSE(ball.getComponent<Collider>()->inSimulation());
  EXPECT_FALSE(rb(b).addForce(Vec2(std::nanf(""), 0.0f)));
  EXPECT_FALSE(rb(b).setVelocity(Vec2(INFINITY, 0.0f)));
  EXPECT_FALSE(rb(b).setMass(0.0f));
  // Layers are numbered 0 to 31, so 40 is refused here and 32, the first number past the end, on
  // the next line.
  EXPECT_FALSE(b.setLayer(40));
  EXPECT_FALSE(physics.setLayersCollide(3, 32, false));
  const std::string text = log::takeCaptured();
  for (const char* name : {"FlatCrate", "Ball", "Runner", "layer 40"})
    EXPECT_NE(text.find(name), std::string::npos) << name;
  // The valid body is untouched and falls as usual.
  step(5);
  EXPECT_LT(pos(b).y, 5.0f);
  EXPECT_TRUE(std::isfinite(rb(b).velocity().x));
  // Fixed, the collider joins the world at the next step.
  flat.getComponent<BoxCollider>()->setSize(Vec2(1.0f, 1.0f));
  step();
  EXPECT_TRUE(flat.getComponent<Collider>()->inSimulation());
  // Capture belongs to the log and not to this world, so it would outlast the test if left on.
  log::setCapture(false);
}

}  // namespace
}  // namespace qb::test
