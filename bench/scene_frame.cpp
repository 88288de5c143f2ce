// Whole frames of real scenes, headless at 1280x720, after the scene has settled: the training
// room (scene 1) and the dungeon (scene 5) at stage 1 and stage 7, each drawn (world, HUD and the
// upscale onto the screen) and not drawn (what headless runs do between screenshots). Goals: a
// stage-7 frame at most 1.1 times a stage-1 frame (the character starts in the same kind of
// room); undrawn frames fast enough for 50 times real time in scene 1 and 35 in a stage-7
// dungeon (under 0.33 ms and 0.48 ms per 1/60 s frame).
//
// DrawnFrame: the drawing alone of a stage-7 frame (world, HUD, upscale: the renderer's own draw
// time), the character idle in a settled view (bot:0) or the autoplay bot playing (bot:1), with
// the tile caches on (cache:1) and off (cache:0), against copying the frame's bytes (1280 x 720 x
// 4) timed in between, frame by frame, in the same run. Goal: the drawing within 4 times the copy
// (counter draw_per_copy).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "game/GameRegistration.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/settings/SaveData.h"

namespace {

// The measured frames go through here, so an instruction count can be limited to them
// (valgrind --tool=callgrind --toggle-collect='*measuredTick*').
[[gnu::noinline]] void measuredTick(qb::World& world, float dt) { world.tick(dt); }

std::string freshDir(const std::string& tag) {
  static int n = 0;
  const auto d = std::filesystem::temp_directory_path() /
                 ("qb-bench-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d.string();
}

// state.range(0): scene; range(1): dungeon stage (0 outside the dungeon); range(2): 1 to draw.
void BM_SceneFrame(benchmark::State& state) {
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  qb::EngineHost::registerEngineComponents();
  game::registerGameComponents(qb::ComponentRegistry::global());
  qb::setPersistentDataPath(freshDir("bench-save"));
  game::SaveData::SaveState(game::MyPlayerData{});
  qb::EngineOptions o;
  o.dataDir = freshDir("bench-data");
  o.width = 1280;
  o.height = 720;
  auto host = std::make_unique<qb::EngineHost>(o);
  if (!host->ok()) {
    state.SkipWithError(host->error().c_str());
    return;
  }
  const int scene = static_cast<int>(state.range(0)), stage = static_cast<int>(state.range(1));
  if (stage > 0) host->prefs().setInt(game::prefkeys::kStage, stage);
  host->render().setDrawOnDemand(state.range(2) == 0);
  qb::World& world = host->world();
  world.seed(4);
  world.sceneList().load();
  world.loadSceneNow(scene);
  for (int i = 0; i < 60 * 6; ++i) world.tick(1.0f / 60.0f);  // the dungeon stands after its 5 s door check
  for (auto _ : state) measuredTick(world, 1.0f / 60.0f);
  state.counters["objects"] = static_cast<double>(world.objectCount());
  state.counters["sprites"] = host->render().stats().sprites;
  state.counters["culled"] = host->render().stats().culled;
  host->world().clear();
  host.reset();
  game::SaveData::waitForSaves();
  qb::setPersistentDataPath("");
}
BENCHMARK(BM_SceneFrame)
    ->ArgNames({"scene", "stage", "draw"})
    ->Args({1, 0, 1})
    ->Args({1, 0, 0})
    ->Args({5, 1, 1})
    ->Args({5, 7, 1})
    ->Args({5, 1, 0})
    ->Args({5, 7, 0})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_DrawnFrame(benchmark::State& state) {
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  qb::EngineHost::registerEngineComponents();
  game::registerGameComponents(qb::ComponentRegistry::global());
  qb::setPersistentDataPath(freshDir("bench-save"));
  game::SaveData::SaveState(game::MyPlayerData{});
  qb::EngineOptions o;
  o.dataDir = freshDir("bench-data");
  o.width = 1280;
  o.height = 720;
  auto host = std::make_unique<qb::EngineHost>(o);
  if (!host->ok()) {
    state.SkipWithError(host->error().c_str());
    return;
  }
  host->prefs().setInt(game::prefkeys::kStage, static_cast<int>(state.range(0)));
  host->render().setTileCache(state.range(1) != 0);
  qb::World& world = host->world();
  world.seed(4);
  world.sceneList().load();
  if (state.range(2) != 0) {  // the bot plays: the camera follows a fight and eases between framings
    qb::GameObject& bot = world.createObject("Autoplay");
    bot.addComponent<game::AutoplayBot>().setSeed(4);
    bot.dontDestroyOnLoad();
  }
  world.loadSceneNow(5);
  host->render().setDrawOnDemand(true);
  for (int i = 0; i < 60 * 6; ++i) world.tick(1.0f / 60.0f);  // rooms grown, camera settled
  host->render().setDrawOnDemand(false);
  for (int i = 0; i < 30; ++i) world.tick(1.0f / 60.0f);  // caches warm
  const size_t bytes = size_t{1280} * 720 * 4;
  std::vector<unsigned char> from(bytes, 1), to(bytes, 0);
  double draw = 0.0, copy = 0.0, cached = 0.0, direct = 0.0;
  for (auto _ : state) {
    measuredTick(world, 1.0f / 60.0f);
    draw += host->render().lastDrawSeconds();
    cached += host->render().stats().layersCached;
    direct += host->render().stats().layersDirect;
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    copy += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    from[static_cast<size_t>(state.iterations()) % bytes] ^= 1u;  // not the same bytes every time
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["draw_ms"] = draw / n * 1e3;
  state.counters["copy_ms"] = copy / n * 1e3;
  state.counters["draw_per_copy"] = copy > 0.0 ? draw / copy : 0.0;
  // Of the tile layers drawn, the share that came from cached pictures (a shake or a zoom in
  // between draws them tile by tile).
  state.counters["cached_share"] = cached + direct > 0.0 ? cached / (cached + direct) : 0.0;
  host->world().clear();
  host.reset();
  game::SaveData::waitForSaves();
  qb::setPersistentDataPath("");
}
BENCHMARK(BM_DrawnFrame)
    ->ArgNames({"stage", "cache", "bot"})
    ->Args({7, 0, 0})
    ->Args({7, 1, 0})
    ->Args({7, 0, 1})
    ->Args({7, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
