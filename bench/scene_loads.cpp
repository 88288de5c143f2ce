// Memory over many scene loads: the hub, the dungeon (stages 1 to 7 in turn) and the boss hall,
// loaded over and over as a long run loads them, each played for half a second with the run's
// frame statistics kept as the app keeps them. Reports the peak
// resident size after 30 and after 300 loads and the heap in use at both points. Goal: the peak
// after 300 loads within 1 MiB of the peak after 30 (nothing grows with the number of loads).
// The stages' rooms are drawn at random, so the heap in use after a stage varies by about a MiB
// from one visit to the next; heapGrowthBoss_KiB compares like with like: the heap in use after
// the boss hall (the same scene every time) at its 4th visit and at its last.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/app/RunStats.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "game/GameRegistration.h"
#include "game/settings/SaveData.h"

namespace {

std::string tempDir(const char* tag) {
  std::string base = "/tmp/qb-bench-" + std::string(tag) + "-XXXXXX";
  char* d = mkdtemp(base.data());
  return d ? std::string(d) : std::string("/tmp");
}

// Peak resident size of the process so far, KiB.
long peakKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

double heapKiB() { return static_cast<double>(mallinfo2().uordblks) / 1024.0; }

void BM_RepeatedSceneLoads(benchmark::State& state) {
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  qb::EngineHost::registerEngineComponents();
  game::registerGameComponents(qb::ComponentRegistry::global());
  qb::setPersistentDataPath(tempDir("loads-save"));
  qb::EngineOptions o;
  o.dataDir = tempDir("loads-data");
  auto host = std::make_unique<qb::EngineHost>(o);
  qb::World& world = host->world();
  world.seed(11);
  world.sceneList().load();
  int loads = 0;
  qb::RunStats stats;
  auto loadNext = [&] {
    const int k = loads % 9;  // hub, stages 1 to 7, boss
    const int scene = k == 0 ? 4 : (k == 8 ? 6 : 5);
    if (scene == 5) world.prefs()->setInt("stage", k);
    world.loadSceneNow(scene);
    for (int f = 0; f < 30; ++f) {
      world.tick(1.0f / 60.0f);
      stats.addFrame(0.002, {0.001}, 0.0, 0.0);
      stats.addInterval(1.0 / 60.0);
    }
    ++loads;
  };
  long peak30 = 0, peak300 = 0;
  double heap30 = 0, heap300 = 0, bossEarly = 0, bossLast = 0;
  for (auto _ : state) {
    while (loads < 300) {
      loadNext();
      if (loads % 9 == 0) {  // the boss hall was loaded last
        malloc_trim(0);
        (loads == 36 ? bossEarly : bossLast) = heapKiB();
      }
      if (loads == 30) {
        malloc_trim(0);
        peak30 = peakKiB();
        heap30 = heapKiB();
      }
    }
    malloc_trim(0);
    peak300 = peakKiB();
    heap300 = heapKiB();
  }
  state.counters["peakAfter30_KiB"] = static_cast<double>(peak30);
  state.counters["peakAfter300_KiB"] = static_cast<double>(peak300);
  state.counters["peakGrowth_KiB"] = static_cast<double>(peak300 - peak30);
  state.counters["heapGrowth_KiB"] = heap300 - heap30;
  state.counters["heapGrowthBoss_KiB"] = bossLast - bossEarly;
  host.reset();
  game::SaveData::waitForSaves();
}
BENCHMARK(BM_RepeatedSceneLoads)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
