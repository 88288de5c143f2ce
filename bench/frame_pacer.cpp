// bench-libs: engine_app
// The windowed frame pacer alone: 10 s at 60 and at 30 frames per second with 2 ms of work in
// each frame, as in a window without vertical sync. Goal: within 1 % of the rate over the 10 s,
// with the CPU asleep rather than spinning (cpu_ms is the process's CPU per frame, work included).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "engine/app/FramePacer.h"
#include "engine/app/RunStats.h"

namespace {

void BM_FramePacer(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int fps = static_cast<int>(state.range(0));
  for (auto _ : state) {
    qb::FramePacer pacer;
    const double cpu0 = qb::RunStats::processCpuSeconds();
    const auto start = Clock::now();
    long frames = 0;
    while (Clock::now() - start < std::chrono::seconds(10)) {
      const auto busyUntil = Clock::now() + std::chrono::milliseconds(2);
      while (Clock::now() < busyUntil) {
      }
      pacer.frameDone(fps);
      ++frames;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double rate = static_cast<double>(frames) / seconds;
    state.counters["rate"] = rate;
    state.counters["error_pct"] = 100.0 * std::fabs(rate - fps) / fps;
    state.counters["cpu_ms"] = (qb::RunStats::processCpuSeconds() - cpu0) / static_cast<double>(frames) * 1e3;
  }
}
BENCHMARK(BM_FramePacer)->Arg(60)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
