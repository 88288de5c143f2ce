// A frame of the boss scene during the slam (the impact's dust, the shock ring, the death pixels
// of the hits, the camera shake) against a frame of the training room's fight, both from their
// scene data in the world the game runs (every module, headless drawing at 1280x720). Each
// iteration times the 30 frames (0.5 s) that follow the slam's impact, or 30 frames of the
// training room with its skeletons up, and reports the time of one frame. Goal: the slam frame
// within 1.2 times the training-room frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "game/GameRegistration.h"
#include "game/effects/DeathEffect.h"
#include "game/enemies/boss.h"
#include "game/player/PlayerInterac.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTimedFrames = 30;

struct Game {
  std::unique_ptr<qb::EngineHost> host;

  explicit Game(int scene) {
    qb::log::setMinLevel(qb::LogLevel::Warning);
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    game::registerGameComponents(qb::ComponentRegistry::global());
    qb::EngineOptions o;
    o.width = 1280;
    o.height = 720;
    host = std::make_unique<qb::EngineHost>(o);
    world().seed(5);
    world().sceneList().load();
    world().loadSceneNow(scene);
  }
  qb::World& world() { return host->world(); }
  void play(int frames) {
    for (int i = 0; i < frames; ++i) world().tick(kFrame);
  }
  double timedFrames() {
    const auto t0 = std::chrono::steady_clock::now();
    play(kTimedFrames);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kTimedFrames;
  }
};

/// The fastest repetition: the least disturbed by other work on a shared machine.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void toughen() {
  if (game::PlayerInterac* v = game::PlayerInterac::Instance.get()) v->heath = v->maxHeath = 1e9f;
}

void BM_TrainingRoomFrame(benchmark::State& state) {
  Game g(1);
  toughen();
  g.play(240);  // the spawners have raised their skeletons, who walk and strike
  for (auto _ : state) state.SetIterationTime(g.timedFrames());
  state.counters["pixels"] = static_cast<double>(g.world().findObjectsOfType<game::DeathEffect>().size());
  state.counters["drawn"] = g.host->render().stats().sprites;
}
BENCHMARK(BM_TrainingRoomFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);

void BM_BossSlamFrame(benchmark::State& state) {
  Game g(6);
  toughen();
  g.play(2);
  game::boss* b = g.world().findObjectsOfType<game::boss>().at(0);
  b->stopAllRoutines();  // the slam on cue rather than the dash decision's draws
  b->Damage(401.0f);     // levelled up: grown, and the slam is its own
  g.play(200);
  qb::GameObject* player = g.world().find("Player");
  double pixels = 0.0, drawn = 0.0;
  for (auto _ : state) {
    // Untimed: the boss free again, the character in the shock ring's band, the leap.
    while (b->lockstate) g.play(1);
    const qb::Vec3 at = b->transform().position();
    player->transform().setPosition(qb::Vec3(at.x + (at.x > 12.0f ? -4.5f : 4.5f), 0.3f, 0.0f));
    b->State = game::boss::kSlam;
    g.play(49);  // the impact falls at 0.8 s
    state.SetIterationTime(g.timedFrames());
    pixels = static_cast<double>(g.world().findObjectsOfType<game::DeathEffect>().size());
    drawn = g.host->render().stats().sprites;
  }
  state.counters["pixels"] = pixels;
  state.counters["drawn"] = drawn;
}
BENCHMARK(BM_BossSlamFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
