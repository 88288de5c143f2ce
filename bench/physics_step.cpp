// bench-libs: engine_physics engine_core
// One physics step of a stage-sized world, trigger reports included: 80 rooms of merged terrain
// (an outline and two platforms each), 60 walking bodies with an attack area each, 300 small
// pixel bodies lying about (a burst of 20 is thrown up again every half second, as a fight
// leaves them), and 90 room trigger areas (150 triggers in all). Goal: median under 0.5 ms on
// one core (Release build).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PlatformEffector.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace qb;

class CountReports : public Component {
 public:
  long long n = 0;
  void onTriggerEnter(Collider&) override { ++n; }
  void onTriggerStay(Collider&) override { ++n; }
  void onTriggerExit(Collider&) override { ++n; }
};

struct Stage {
  World world;
  PhysicsWorld physics{world};
  std::vector<Rigidbody*> walkers;
  std::vector<Rigidbody*> pixels;
  long long tick = 0;

  Stage() {
    world.addSubsystem(&physics);
    physics.loadSettings(QB_SOURCE_ASSETS "/settings/layers.json");
    Random& rnd = world.random();
    const float pitch = 1.6f;  // rooms sit on the room generator's grid
    for (int r = 0; r < 80; ++r) {
      const Vec2 o((r % 10) * pitch, (r / 10) * pitch);
      GameObject& room = world.createObject("Room");
      room.transform().setPosition(Vec3(o, 0.0f));
      room.setLayer(1);
      // The room's solid tiles merged into one outline: floor, two walls with door gaps
      // and a ceiling, run with the solid on the left.
      GameObject& terrain = world.createObject("Terrain", &room);
      terrain.setLayer(1);
      auto& e = terrain.addComponent<EdgeCollider>();
      e.setLoop(true);
      e.setPoints({{-0.8f, -0.8f},
                   {0.8f, -0.8f},
                   {0.8f, 0.8f},
                   {-0.8f, 0.8f},
                   {-0.8f, 0.2f},
                   {-0.6f, 0.2f},
                   {-0.6f, 0.6f},
                   {0.6f, 0.6f},
                   {0.6f, 0.2f},
                   {0.8f, 0.2f},
                   {0.8f, -0.2f},
                   {0.6f, -0.2f},
                   {0.6f, -0.6f},
                   {-0.6f, -0.6f},
                   {-0.6f, -0.2f},
                   {-0.8f, -0.2f}});
      for (int p = 0; p < 2; ++p) {
        GameObject& plat = world.createObject("Plat", &room);
        plat.setLayer(3);
        plat.transform().setLocalPosition(Vec3(p == 0 ? -0.3f : 0.3f, -0.2f + 0.3f * p, 0.0f));
        plat.addComponent<BoxCollider>().setSize(Vec2(0.4f, 0.05f));
        plat.addComponent<PlatformEffector>();
      }
      // Room machinery: spawn points and monster spawn points ride on kinematic bodies.
      const int triggers = r < 10 ? 2 : 1;  // 90 in all
      for (int t = 0; t < triggers; ++t) {
        GameObject& sp = world.createObject("SpawnPoint", &room);
        sp.setLayer(6);
        sp.transform().setLocalPosition(Vec3(t == 0 ? 0.0f : 0.4f, -0.4f, 0.0f));
        sp.addComponent<Rigidbody>().setBodyType(BodyType::Kinematic);
        auto& c = sp.addComponent<CircleCollider>();
        c.setRadius(0.15f);
        c.setTrigger(true);
        sp.addComponent<CountReports>();
      }
    }
    for (int i = 0; i < 60; ++i) {
      const int r = (i * 7) % 80;
      GameObject& w = world.createObject("Walker");
      w.setLayer(9);
      w.transform().setPosition(Vec3((r % 10) * pitch + rnd.range(-0.4f, 0.4f), (r / 10) * pitch - 0.55f, 0.0f));
      auto& rb = w.addComponent<Rigidbody>();
      rb.setConstraints(RigidbodyConstraints::FreezeRotation);
      w.addComponent<BoxCollider>().setSize(Vec2(0.2f, 0.4f));
      GameObject& area = world.createObject("Reach", &w);
      area.setLayer(6);  // sees the room machinery as well
      auto& reach = area.addComponent<BoxCollider>();
      reach.setSize(Vec2(0.6f, 0.4f));
      reach.setTrigger(true);
      area.addComponent<CountReports>();
      walkers.push_back(&rb);
    }
    for (int i = 0; i < 300; ++i) {
      const int r = (i * 13) % 80;
      GameObject& p = world.createObject("Pixel");
      p.setLayer(4);
      p.transform().setPosition(
          Vec3((r % 10) * pitch + rnd.range(-0.5f, 0.5f), (r / 10) * pitch + rnd.range(-0.5f, 0.1f), 0.0f));
      auto& rb = p.addComponent<Rigidbody>();
      rb.setMass(0.05f);
      p.addComponent<BoxCollider>().setSize(Vec2(0.025f, 0.025f));
      pixels.push_back(&rb);
    }
    for (int i = 0; i < 50; ++i) step();
  }

  void step() {
    ++tick;
    // What game code does every step: walkers steer, a burst throws a few pixels.
    const float dir = (tick / 100) % 2 == 0 ? 1.0f : -1.0f;
    for (Rigidbody* w : walkers) w->setVelocity(Vec2(dir * 0.5f, w->velocity().y));
    if (tick % 25 == 0)
      for (int k = 0; k < 20; ++k) {
        Rigidbody* p = pixels[static_cast<size_t>((tick / 25 * 20 + k) % static_cast<long long>(pixels.size()))];
        p->addForce(
            Vec2(static_cast<float>(world.random().range(-39, 39)), static_cast<float>(world.random().range(0, 24))));
      }
    physics.physicsStep(Time::kFixedStep);
    physics.afterPhysicsStep();
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  log::setMinLevel(LogLevel::Error);
  auto stage = std::make_unique<Stage>();
  for (auto _ : state) stage->step();
  state.counters["bodies"] = static_cast<double>(stage->physics.bodyCount());
  state.counters["colliders"] = static_cast<double>(stage->physics.colliderCount());
  state.counters["trigger_pairs"] = static_cast<double>(stage->physics.triggerPairCount());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
