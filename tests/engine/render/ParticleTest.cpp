// Particle emitters: rate, lifetime, stop and start, the capacity, world-space particles left
// behind by a moving emitter, following the camera, drawing, and the cosmetic random stream.
#include <gtest/gtest.h>

#include "engine/render/ParticleEmitter.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace qb::test {
namespace {

// The fixture pins emission so particle counts follow from rate and elapsed time; drawing goes
// through the inherited 1:1 scene.
class Particles : public RenderScene {
 protected:
  // Equal minimum and maximum leave no spread in lifetime or speed: each particle lives one second
  // and, at speed zero, gets no launch velocity.
  ParticleEmitter& emitter(Vec3 pos = Vec3(0.0f)) {
    auto& go = world.createObject("Emitter");
    go.transform().setPosition(pos);
    auto& e = go.addComponent<ParticleEmitter>();
    e.emissionRate = 30.0f;
    e.lifetimeMin = e.lifetimeMax = 1.0f;
    e.speedMin = e.speedMax = 0.0f;
    return e;
  }
};

TEST_F(Particles, EmitAtTheirRateAndLiveTheirLifetime) {
  auto& e = emitter();
  // Half a second at 30 a second gives 15. One step of 0.01 s is worth only 0.3 of a particle,
  // hence the tolerance of one.
  runSeconds(world, 0.5, 0.01f);
  EXPECT_NEAR(e.particleCount(), 15, 1);
  runSeconds(world, 1.0, 0.01f);
  EXPECT_NEAR(e.particleCount(), 30, 1) << "a steady state of rate x lifetime";
  e.stop();
  EXPECT_FALSE(e.isPlaying());
  runSeconds(world, 0.5, 0.01f);
  EXPECT_NEAR(e.particleCount(), 15, 1) << "stopped: the living ones finish their lives";
  // 0.5 + 0.6 = 1.1 s since the stop, longer than the one-second lifetime, so the count must be
  // exactly zero.
  runSeconds(world, 0.6, 0.01f);
  EXPECT_EQ(e.particleCount(), 0);
  e.play();
  runSeconds(world, 0.2, 0.01f);
  EXPECT_GT(e.particleCount(), 0);
  e.clear();
  EXPECT_EQ(e.particleCount(), 0);
}

TEST_F(Particles, NeverMoreThanTheCapacity) {
  auto& e = emitter();
  e.maxParticles = 10;
  e.emit(50);
  EXPECT_EQ(e.particleCount(), 10);
  e.emissionRate = 1000.0f;
  runFrames(world, 10);
  EXPECT_EQ(e.particleCount(), 10);
}

TEST_F(Particles, MoveFallAndChangeColourAndSizeWithAge) {
  auto& e = emitter(Vec3(1.0f, 2.0f, 0.0f));
  // Stopped so that the one particle emitted by hand is the only one, and simulate() is called
  // directly instead of ticking the world.
  e.stop();
  e.speedMin = e.speedMax = 2.0f;
  e.direction = 0.0f;
  e.spread = 0.0f;
  e.gravity = 0.0f;
  e.startSize = 0.2f;
  e.endSize = 0.0f;
  e.startColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
  e.endColor = Color(0.0f, 0.0f, 1.0f, 0.0f);
  e.emit(1);
  // Half of the one-second life: x goes from 1 to 1 + 2 * 0.5 = 2, and size and colour are halfway
  // between start and end.
  e.simulate(0.5f);
  const auto& p = e.particles()[0];
  EXPECT_NEAR(p.pos.x, 2.0f, 1e-5f);
  EXPECT_NEAR(p.pos.y, 2.0f, 1e-5f);
  EXPECT_NEAR(e.sizeOf(p), 0.1f, 1e-5f);
  EXPECT_NEAR(e.colorOf(p).r, 0.5f, 1e-5f);
  EXPECT_NEAR(e.colorOf(p).a, 0.5f, 1e-5f);
  e.gravity = 4.0f;
  // The age is now 0.75 s, still within the lifetime, so index 0 remains valid.
  e.simulate(0.25f);
  EXPECT_LT(e.particles()[0].pos.y, 2.0f) << "gravity pulls it down";
}

TEST_F(Particles, WorldSpaceParticlesStayWhenTheEmitterMoves) {
  auto& world_ = emitter();
  world_.stop();
  world_.emit(1);
  auto& local = emitter();
  local.stop();
  local.worldSpace = false;
  local.emit(1);
  // Both have emitted at the origin by now, so only the later move tells the two modes apart.
  for (ParticleEmitter* e : {&world_, &local}) e->transform().setPosition(Vec3(3.0f, 0.0f, 0.0f));
  EXPECT_EQ(world_.particles()[0].pos, Vec2(0.0f));
  world_.startSize = local.startSize = world_.endSize = local.endSize = 0.1f;
  world_.endColor = local.endColor = Color(1.0f);  // stay opaque white while the frame ages them
  const Shot s = frame();
  EXPECT_EQ(s.at(px(0.0f), py(0.0f)), kWhite) << "left behind where it was emitted";
  EXPECT_EQ(s.at(px(3.0f), py(0.0f)), kWhite) << "the local one moved with its emitter";
}

TEST_F(Particles, FollowTheCameraWhenAsked) {
  auto& e = emitter();
  e.followCamera = true;
  e.cameraOffset = Vec2(0.0f, 1.0f);
  // Expected y is the camera's -1 plus the offset of 1; the emitter keeps its own z of 0.
  camera->transform().setPosition(Vec3(5.0f, -1.0f, -10.0f));
  world.tick(1.0f / 60.0f);
  EXPECT_TRUE(approxEqual(e.transform().position(), Vec3(5.0f, 0.0f, 0.0f)));
}

TEST_F(Particles, SameSeedSameParticles) {
  auto run = [](std::uint64_t seed) {
    // A fresh world per run starts the random stream from the given seed alone.
    World w;
    w.seed(seed);
    auto& e = w.createObject("E").addComponent<ParticleEmitter>();
    // The launch must depend on random draws, otherwise different seeds could not give different
    // velocities.
    e.spread = 360.0f;
    e.speedMin = 0.1f;
    e.speedMax = 2.0f;
    e.emit(5);
    std::vector<float> v;
    for (int i = 0; i < 5; ++i) v.push_back(e.particles()[static_cast<size_t>(i)].vel.x);
    return v;
  };
  EXPECT_EQ(run(5), run(5));
  EXPECT_NE(run(5), run(6));
}

}  // namespace
}  // namespace qb::test
