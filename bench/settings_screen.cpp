// The settings screen during play and the sky's cost, in the training room and the hub as the
// game runs them (headless, software renderer).
//
//   BM_SettingsOpenClose: 150-frame cycles of play with the screen opened at frame 10 and
//     closed (Back: settings applied and saved) at frame 70; counters: the worst frame and the
//     median against the 16.7 ms budget of 60 frames per second.
//   BM_HubFrame/sky: one hub frame with the sky laid (1) and without it (0); counters: sprites
//     drawn and culled. The tiles carry no behaviour, so the difference is their drawing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/RenderSystem.h"
#include "game/GameRegistration.h"
#include "game/dungeon/Skytemp.h"
#include "game/settings/setting_button.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<qb::EngineHost> makeHost(const char* dir) {
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  qb::EngineHost::registerEngineComponents();
  game::registerGameComponents(qb::ComponentRegistry::global());
  qb::EngineOptions o;
  o.dataDir = std::string("/tmp/") + dir;
  qb::setPersistentDataPath(o.dataDir);
  auto host = std::make_unique<qb::EngineHost>(o);
  host->world().seed(3);
  host->world().sceneList().load();
  return host;
}

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_SettingsOpenClose(benchmark::State& state) {
  auto host = makeHost("qb-bench-settings");
  qb::World& world = host->world();
  world.loadSceneNow(1);
  for (int i = 0; i < 30; ++i) world.tick(kFrame);
  game::setting_button* button = world.findObjectOfType<game::setting_button>();
  std::vector<double> frames;
  std::vector<double> byFrame(150, 0.0);
  double backMs =
      0.0;  // the Back call alone (apply, save, store the preference keys)  // worst time of each frame of the cycle
  for (auto _ : state) {
    for (int f = 0; f < 150; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      if (f == 10) button->HitButtonToTransiton();
      if (f == 70) {
        const auto tb = std::chrono::steady_clock::now();
        button->BackToTheGame();
        backMs = std::max(backMs, msSince(tb));
      }
      world.tick(kFrame);
      frames.push_back(msSince(t0));
      byFrame[static_cast<size_t>(f)] = std::max(byFrame[static_cast<size_t>(f)], frames.back());
    }
  }
  std::vector<double> open(byFrame.begin() + 10, byFrame.begin() + 71);
  std::sort(open.begin(), open.end());
  state.counters["open_frames_median_ms"] = open[open.size() / 2];
  std::sort(frames.begin(), frames.end());
  state.counters["worst_ms"] = frames.back();
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["budget_ms"] = 1000.0 / 60.0;
  state.counters["back_call_ms"] = backMs;
  state.counters["worst_at_frame"] =
      static_cast<double>(std::max_element(byFrame.begin(), byFrame.end()) - byFrame.begin());
}
BENCHMARK(BM_SettingsOpenClose)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_HubFrame(benchmark::State& state) {
  auto host = makeHost("qb-bench-sky");
  qb::World& world = host->world();
  world.loadSceneNow(4);
  if (state.range(0) == 0) {
    // The same hub without its tiles: remove everything the sky laid.
    for (qb::GameObject* r : world.roots())
      if (r->name().rfind("Sky", 0) == 0 && r->name().size() == 6) world.destroy(r);
  }
  for (int i = 0; i < 30; ++i) world.tick(kFrame);
  for (auto _ : state) world.tick(kFrame);
  const auto& stats = world.subsystem<qb::RenderSystem>()->stats();
  state.counters["sprites"] = stats.sprites;
  state.counters["culled"] = stats.culled;
}
BENCHMARK(BM_HubFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
