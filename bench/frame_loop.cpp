// bench-libs: engine_core
// One frame of the loop: 10,000 objects with a per-frame and a per-step call, 5,000 pending
// delayed calls and 2,000 running routines. Goal: median under 0.25 ms per frame.
#include <benchmark/benchmark.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

namespace {

class Busy : public qb::Component {
 public:
  float x = 0.0f;
  int steps = 0;
  void update() override { x += 1.0f; }
  void fixedUpdate() override { ++steps; }
  void Again() { invoke("Again", 1.0f); }
  qb::Routine Blink(float every) {
    for (;;) {
      x = -x;
      if (every > 0.0f) co_await qb::wait(every);
      else co_await qb::nextFrame();
    }
  }
};

void BM_Frame(benchmark::State& state) {
  qb::ComponentRegistry::global().add<Busy>("Busy").op("Again", &Busy::Again);
  qb::World world;
  std::vector<Busy*> all;
  for (int i = 0; i < 10000; ++i) all.push_back(&world.createObject("o").addComponent<Busy>());
  for (int i = 0; i < 5000; ++i) all[static_cast<size_t>(i)]->invoke("Again", 0.02f * static_cast<float>(i % 50));
  for (int i = 0; i < 2000; ++i) {
    Busy* b = all[static_cast<size_t>(5000 + i)];
    b->startRoutine(b->Blink(i % 2 ? 0.0f : 0.02f * static_cast<float>(1 + i % 10)));
  }
  world.tick(0.02f);
  for (auto _ : state) world.tick(0.02f);  // exactly one physics step per frame
  state.counters["pending"] = static_cast<double>(world.pendingInvokeCount());
  state.counters["routines"] = static_cast<double>(world.routineCount());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
