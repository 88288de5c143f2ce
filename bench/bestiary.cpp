// The bestiary under load. (1) A dungeon room of 8 by 4 units with eight awake enemies of mixed
// kinds around the character (piranha plant, ant, witch, light bulb, green guy, ghost, halo
// ghost, clothed skeleton), the ghosts' skeletons rising, the witch's fireballs flying and a
// stick of dynamite going off every 3 s: every frame of one physics step timed whole (the
// enemies' fixed-step code, the physics step, trigger dispatch, routines and delayed calls,
// without drawing). Goal: 99th percentile under 1 ms (Release). (2) The training room drawn at
// 1280x720 with the global light at rest and during a light bulb's flash (20, decaying): the
// flash must cost no more per frame than a normal frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Light2D.h"
#include "engine/render/RenderSystem.h"
#include "game/GameRegistration.h"
#include "game/effects/GlobalLight.h"
#include "game/enemies/IDamageable.h"
#include "game/enemies/Skeleton_cloth_AI.h"
#include "game/enemies/skeleton_AI.h"
#include "game/items/dynamite.h"
#include "game/player/PlayerInterac.h"

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<qb::EngineHost> makeHost(int w = 0, int h = 0) {
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  qb::log::setMinLevel(qb::LogLevel::Error);
  qb::EngineHost::registerEngineComponents();
  game::registerGameComponents(qb::ComponentRegistry::global());
  qb::EngineOptions o;
  o.dataDir = "/tmp/qb-bench-bestiary";
  o.width = w;
  o.height = h;
  auto host = std::make_unique<qb::EngineHost>(o);
  host->world().seed(3);
  return host;
}

qb::GameObject& box(qb::World& world, qb::Vec2 centre, qb::Vec2 size, int layer, const char* tag) {
  qb::GameObject& g = world.createObject("Wall");
  g.transform().setPosition(qb::Vec3(centre, 0.0f));
  g.setLayer(layer);
  g.setTag(tag);
  g.addComponent<qb::BoxCollider>().setSize(size);
  return g;
}

struct Percentiles {
  double p50 = 0, p99 = 0, max = 0;
};
Percentiles percentiles(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  Percentiles p;
  p.p50 = us[us.size() / 2];
  p.p99 = us[static_cast<size_t>(static_cast<double>(us.size()) * 0.99)];
  p.max = us.back();
  return p;
}

void BM_RoomOfEightEnemiesStep(benchmark::State& state) {
  auto host = makeHost();
  qb::World& world = host->world();
  world.removeSubsystem(&host->render());  // the step alone, no drawing
  world.instantiate("templates/item_asset.json", qb::Vec3(0.0f));
  world.instantiate("templates/audio_manager.json", qb::Vec3(0.0f));
  world.instantiate("templates/global_light.json", qb::Vec3(0.0f));
  box(world, {0.0f, -0.5f}, {8.0f, 1.0f}, 1, "BigRoom");  // floor
  box(world, {-4.2f, 2.0f}, {0.4f, 4.0f}, 1, "BigRoom");  // walls
  box(world, {4.2f, 2.0f}, {0.4f, 4.0f}, 1, "BigRoom");
  box(world, {0.0f, 4.2f}, {8.8f, 0.4f}, 1, "BigRoom");  // ceiling
  qb::GameObject* player = world.instantiate("templates/player.json", qb::Vec3(0.0f, 0.225f, 0.0f));
  const char* kinds[] = {"templates/piranha_plant.json", "templates/ant.json",           "templates/witch.json",
                         "templates/light_bulb.json",    "templates/green_guy.json",     "templates/ghost.json",
                         "templates/ghost_halo.json",    "templates/skeleton_cloth.json"};
  const float xs[] = {0.5f, -1.0f, 2.5f, -0.4f, -3.0f, 1.5f, -2.0f, 3.2f};
  for (int i = 0; i < 8; ++i) world.instantiate(kinds[i], qb::Vec3(xs[i], i == 3 || i >= 5 ? 0.6f : 0.3f, 0.0f));
  auto* vitals = player->getComponent<game::PlayerInterac>();
  auto keepGoing = [&] {
    vitals->heath = 100.0f;  // the fight goes on: the character never falls
    player->transform().setPosition(qb::Vec3(0.0f, player->transform().position().y, 0.0f));
  };
  const auto stick = qb::Template::get("templates/projectile_7.json");
  long long frame = 0;
  auto tick = [&] {
    keepGoing();
    if (frame % 150 == 0) {  // a stick lobbed into the middle every 3 s (it blows 3 s later)
      qb::GameObject* d = world.instantiate(*stick, qb::Vec3(0.3f, 1.0f, 0.0f), qb::Vec3(0.0f, 0.0f, 80.0f));
      d->getComponent<game::dynamite>()->atk = 1.0f;
    }
    ++frame;
    world.tick(qb::Time::kFixedStep);
  };
  for (int i = 0; i < 200; ++i) tick();  // warm: skeletons risen, fireballs in the air
  std::vector<double> us;
  for (auto _ : state) {
    us.clear();
    for (int i = 0; i < 3000; ++i) {  // a minute of play
      const auto t0 = Clock::now();
      tick();
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
  }
  const Percentiles p = percentiles(us);
  state.counters["p50_us"] = p.p50;
  state.counters["p99_us"] = p.p99;
  state.counters["max_us"] = p.max;
  state.counters["skeletons"] = static_cast<double>(world.findObjectsOfType<game::skeleton_AI>().size() +
                                                    world.findObjectsOfType<game::Skeleton_cloth_AI>().size());
  state.counters["bodies"] = static_cast<double>(host->physics().bodyCount());
  state.counters["trigger_pairs"] = static_cast<double>(host->physics().triggerPairCount());
}
BENCHMARK(BM_RoomOfEightEnemiesStep)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// One drawn frame of the training room; arg 0: the light at rest, arg 1: a flash of 20 decaying.
void BM_TrainingRoomFrame(benchmark::State& state) {
  auto host = makeHost(1280, 720);
  qb::World& world = host->world();
  world.sceneList().load();
  world.loadSceneNow(1);
  for (int i = 0; i < 30; ++i) world.tick(1.0f / 60.0f);
  game::GlobalLight* g = game::GlobalLight::instance.get();
  const bool flash = state.range(0) == 1;
  std::vector<double> us;
  double lightSum = 0.0;
  for (auto _ : state) {
    // A flash every 100 frames keeps the light between 20 and about 16.5, far above rest.
    if (flash && us.size() % 100 == 0 && g) g->setLight(20);
    const auto t0 = Clock::now();
    world.tick(1.0f / 60.0f);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    lightSum += g && g->light ? g->light->intensity : 0.0;
  }
  const Percentiles p = percentiles(us);
  state.counters["p50_us"] = p.p50;
  state.counters["p99_us"] = p.p99;
  state.counters["mean_light"] = lightSum / static_cast<double>(us.size());
}
BENCHMARK(BM_TrainingRoomFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(600)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
