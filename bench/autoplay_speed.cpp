// Headless autoplay speed: the bot plays stage 7 (a returning player with a blade, as the
// recorded autoplay run "stage 7" starts it) in this process, as the app's headless loop runs it:
// 60 frames a game second, nothing drawn. Reports the real-time factor, game seconds per second
// of process CPU time (counter realtime_x; the goal is at least 500), the same per wall second,
// the share spent in scene loads, and the run's summary line on standard error, which must be
// the recorded one: a faster build that plays another run is not faster.
//
// Arguments after the benchmark's own: --seed N (3), --seconds S (90), --stage K (7).
// The measured frames go through measuredTick, so an instruction count can be limited to them
// (valgrind --tool=callgrind --toggle-collect='*measuredTick*').
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/app/RunStats.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Subsystem.h"
#include "engine/core/World.h"
#include "engine/platform/AppConfig.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "game/GameRegistration.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/settings/MyPlayerData.h"
#include "game/settings/SaveData.h"

namespace {

std::uint64_t g_seed = 3;
double g_seconds = 90.0;
int g_stage = 7;

[[gnu::noinline]] void measuredTick(qb::World& world, float dt) { world.tick(dt); }

// Times the scene loads: from the old scene's removal to the new one started.
struct LoadClock : qb::Subsystem {
  std::chrono::steady_clock::time_point began;
  double seconds = 0;
  int loads = 0;
  void sceneUnloading() override { began = std::chrono::steady_clock::now(); }
  void sceneLoaded(int) override {
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ++loads;
  }
};

// A data folder as a returning player leaves it: the first visit done, a blade (weapon 2) in
// slot 1, nothing banked, and the stored stage.
std::string returningPlayerFolder(int stage) {
  std::string base = "/tmp/qb-bench-autoplay-XXXXXX";
  const char* d = mkdtemp(base.data());
  const std::string dir = d ? d : "/tmp";
  game::MyPlayerData data;
  data.passTutorial(true);
  data.MyItemSlot = {2, 0, 0};
  qb::setPersistentDataPath(dir);
  game::SaveData::SaveState(data);
  game::SaveData::waitForSaves();
  qb::Prefs(dir).setInt("stage", stage);
  return dir;
}

void BM_HeadlessAutoplay(benchmark::State& state) {
  qb::log::setConsole(false);
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  qb::EngineHost::registerEngineComponents();
  game::registerGameComponents(qb::ComponentRegistry::global());
  double cpu = 0, wall = 0, loads = 0, gameSeconds = 0, sceneLoads = 0;
  std::string line;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = returningPlayerFolder(g_stage);
    qb::EngineOptions o;
    o.dataDir = dir;
    o.mixHeadlessAudio = false;  // as the app runs headless
    auto host = std::make_unique<qb::EngineHost>(o);
    qb::World& world = host->world();
    host->render().setDrawOnDemand(true);
    world.sceneList().load();
    world.seed(g_seed);
    game::gameStarted(world);
    qb::AppConfig cfg;
    cfg.autoplay = true;
    game::gameConfigured(world, cfg, g_seed);
    state.ResumeTiming();

    LoadClock clock;
    world.addSubsystem(&clock);
    const double cpu0 = qb::RunStats::processCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    world.loadSceneNow(5);
    const float dt = 1.0f / 60.0f;
    while (world.time().frameTime < g_seconds - 1e-9) measuredTick(world, dt);
    cpu += qb::RunStats::processCpuSeconds() - cpu0;
    const double w = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    wall += w;
    loads += clock.seconds / w;
    sceneLoads += clock.loads;
    world.removeSubsystem(&clock);
    gameSeconds += world.time().frameTime;

    state.PauseTiming();
    line = game::AutoplayBot::Instance ? game::AutoplayBot::Instance->summary().format() : "no bot";
    host.reset();
    game::SaveData::waitForSaves();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["realtime_x"] = cpu > 0 ? gameSeconds / cpu : 0.0;
  state.counters["realtime_x_wall"] = wall > 0 ? gameSeconds / wall : 0.0;
  state.counters["frame_us"] = cpu / (gameSeconds * 60.0) * 1e6;
  state.counters["load_share"] = loads / n;
  state.counters["scene_loads"] = sceneLoads / n;
  std::fprintf(stderr, "%s\n", line.c_str());
}
BENCHMARK(BM_HeadlessAutoplay)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--seed")) g_seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (!std::strcmp(argv[i], "--seconds")) g_seconds = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--stage")) g_stage = std::atoi(argv[i + 1]);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
