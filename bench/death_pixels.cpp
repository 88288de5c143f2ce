// Death pixels as a fight makes them, in the world the game runs (every engine module, headless
// drawing included): one burst of 40 pixels made and taken away again, and one frame with five
// bursts' worth (200 pixels) alive over a floor, part of them still flying. Goal: a burst under
// 0.5 ms and the frame with 200 pixels under 4 ms on one core (Release build), so several
// overlapping bursts never cost a dropped frame at 60 frames a second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/GameRegistration.h"
#include "game/effects/DeathEffect.h"

namespace {

struct Scene {
  std::unique_ptr<qb::EngineHost> host;

  Scene() {
    qb::log::setMinLevel(qb::LogLevel::Warning);
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    game::registerGameComponents(qb::ComponentRegistry::global());
    qb::EngineOptions o;
    o.width = 640;
    o.height = 360;
    host = std::make_unique<qb::EngineHost>(o);
    qb::World& w = host->world();
    w.createObject("Camera").addComponent<qb::Camera>().viewHeight = 4.0f;
    qb::GameObject& floor = w.createObject("Floor");
    floor.setLayer(1);
    floor.transform().setPosition(qb::Vec3(0.0f, -1.0f, 0.0f));
    floor.addComponent<qb::BoxCollider>().setSize(qb::Vec2(8.0f, 0.4f));
  }
  void burst(float x, int n) {
    for (int i = 0; i < n; ++i) game::DeathEffect::SpawnPixelCircle(qb::Vec2(x, 0.0f), 0.9f, 0.9f, 0.8f, 30);
  }
};

void BM_BurstOf40(benchmark::State& state) {
  Scene s;
  qb::World& w = s.host->world();
  for (auto _ : state) {
    s.burst(0.0f, 40);
    state.PauseTiming();
    for (qb::GameObject* g : w.roots())
      if (g->getComponent<game::DeathEffect>()) w.destroy(g);
    w.tick(1.0f / 60.0f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BurstOf40)->Unit(benchmark::kMicrosecond);

void BM_FrameWith200Pixels(benchmark::State& state) {
  Scene s;
  qb::World& w = s.host->world();
  // Five bursts spread over a second, as overlapping deaths leave them.
  for (int b = 0; b < 5; ++b) {
    s.burst(-2.0f + static_cast<float>(b), 40);
    for (int f = 0; f < 12; ++f) w.tick(1.0f / 60.0f);
  }
  int frames = 0;
  for (auto _ : state) {
    w.tick(1.0f / 60.0f);
    // Keep the crowd at about 200: a fresh burst whenever the oldest have gone.
    if (++frames % 30 == 0) {
      state.PauseTiming();
      const auto alive = static_cast<int>(w.findObjectsOfType<game::DeathEffect>().size());
      if (alive < 200) s.burst(0.0f, 200 - alive);
      state.ResumeTiming();
    }
  }
  state.counters["pixels"] = static_cast<double>(w.findObjectsOfType<game::DeathEffect>().size());
}
BENCHMARK(BM_FrameWith200Pixels)->Unit(benchmark::kMicrosecond);

void BM_FrameWithoutPixels(benchmark::State& state) {
  Scene s;
  qb::World& w = s.host->world();
  for (auto _ : state) w.tick(1.0f / 60.0f);
}
BENCHMARK(BM_FrameWithoutPixels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
