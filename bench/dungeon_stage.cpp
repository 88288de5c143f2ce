// The dungeon scene assembling and running a stage, as the game does (headless host, the real
// rooms and templates). Goals (Release, one core):
//  - Stage7Assembly: the compute of all room creations of a stage 7 (about 90 rooms) under
//    30 ms in total (counter room_builds_ms), and no frame during growth over 4 ms of game code
//    (worst_frame_ms: a whole frame without drawing: scripts, physics and triggers).
//  - FinishedStageStep/K/quiet: one 0.02 s frame (one physics step, no drawing) of a finished
//    stage K with the character in the entry room. With quiet:1 the monsters whose spots lie
//    within reach of the character's wake area are taken away first, so both stages hold the
//    same around the character and only the stage's size differs: stage 7 within 1.1 times
//    stage 1, since sleeping monsters and finished spawn points cost nothing. quiet:0 is the
//    stage as it stands (stage 7 places more monsters, and near ones wake and fight).
//  - QuietStageFrame/K/seed/near: a whole drawn 60 Hz frame (simulation, world, HUD) of the
//    quiet stage K. The rooms seen around the entry room differ from stage to stage and seed to
//    seed, so stages are compared like for like: near:1 keeps only the rooms within 12 units of
//    the character (the view and a room's margin), near:0 the whole stage. The goal, a stage-7
//    frame within 1.1 times the same view in a small stage, is near:0 over near:1 of stage 7;
//    stage 1 over its own near:1 and stage 7 over stage 1 (the mean over seeds) are shown too.
//  - DrawRoomView/K: one drawn frame of a finished stage K's entry room view, and of the
//    training room (K = 0); stage 7 within 1.2 times the training room (off-screen rooms are
//    culled).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "game/GameRegistration.h"
#include "game/dungeon/Dungeon1_Template.h"
#include "game/dungeon/SpawnMonster.h"
#include "game/dungeon/StageReport.h"
#include "game/player/Player.h"

namespace {

// The measured frames go through here, so an instruction count can be limited to them
// (valgrind --tool=callgrind --toggle-collect='*measuredTick*').
[[gnu::noinline]] void measuredTick(qb::World& world, float dt) { world.tick(dt); }
[[gnu::noinline]] void measuredRender(qb::RenderSystem& render, float dt) { render.render(dt); }

std::unique_ptr<qb::EngineHost> makeHost() {
  qb::log::setConsole(false);
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  qb::EngineHost::registerEngineComponents();
  game::registerGameComponents(qb::ComponentRegistry::global());
  qb::EngineOptions o;
  o.dataDir = "/tmp/quillbarrow-bench-dungeon-" + std::to_string(::getpid());  // runs side by side each get a folder
  qb::makeFolders(o.dataDir);
  qb::setPersistentDataPath(o.dataDir);
  auto host = std::make_unique<qb::EngineHost>(o);
  host->world().sceneList().load();
  return host;
}

void BM_Stage7Assembly(benchmark::State& state) {
  auto host = makeHost();
  qb::World& world = host->world();
  host->render().setDrawOnDemand(true);
  double builds = 0, worst = 0, rooms = 0, worstAt = 0, over = 0;
  std::uint64_t seed = 100;
  for (auto _ : state) {
    host->prefs().setInt("stage", 7);
    world.seed(seed++);
    world.loadSceneNow(5);
    const double start = world.now(), until = start + 5.3;
    while (world.now() < until) {
      const auto t0 = std::chrono::steady_clock::now();
      world.tick(1.0f / 60.0f);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      over += ms > 4.0;
      if (ms > worst) {
        worst = ms;
        worstAt = world.now() - start;
      }
    }
    const game::Dungeon1_Template* gen = game::Dungeon1_Template::instance.get();
    builds += gen->roomBuildSeconds() * 1000.0;
    rooms += gen->roomsBuilt();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["room_builds_ms"] = builds / n;
  state.counters["rooms_built"] = rooms / n;
  state.counters["worst_frame_ms"] = worst;
  state.counters["worst_frame_at_s"] = worstAt;
  state.counters["frames_over_4ms"] = over / n;
  world.clear();
}
BENCHMARK(BM_Stage7Assembly)->Iterations(5)->Unit(benchmark::kMillisecond);

// Takes away the monster spots (with their monsters) within the wake area and a margin.
void clearMonstersNear(qb::World& world, qb::Vec2 at) {
  constexpr float kHalfW = 4.5f + 2.0f, kHalfH = 3.0f + 2.0f;  // the Eye's 9 x 6 units, and 2 more
  for (game::SpawnMonster* s : world.findObjectsOfType<game::SpawnMonster>()) {
    const qb::Vec3 p = s->transform().position();
    if (std::fabs(p.x - at.x) > kHalfW || std::fabs(p.y - at.y) > kHalfH) continue;
    if (qb::GameObject* m = s->monster.get()) world.destroy(m);
    world.destroy(&s->gameObject());
  }
}

// The character's surroundings emptied of monsters (see clearMonstersNear); false without a character.
bool quieten(qb::World& world) {
  const game::Player* player = game::Player::Instance.get();
  if (!player) return false;
  const qb::Vec3 p = player->transform().position();
  clearMonstersNear(world, qb::Vec2(p.x, p.y));
  return true;
}

void BM_FinishedStageStep(benchmark::State& state) {
  auto host = makeHost();
  qb::World& world = host->world();
  const game::StageReport r = game::assembleStage(*host, static_cast<int>(state.range(0)), 42);
  if (state.range(1) != 0 && !quieten(world)) {
    state.SkipWithError("no player in the dungeon scene");
    return;
  }
  for (int i = 0; i < 50; ++i) world.tick(0.02f);  // let the room settle
  for (auto _ : state) measuredTick(world, 0.02f);
  state.counters["rooms"] = r.standing;
  const auto* physics = world.subsystem<qb::PhysicsWorld>();
  state.counters["colliders"] = static_cast<double>(physics->colliderCount());
  state.counters["bodies"] = static_cast<double>(physics->bodyCount());
  state.counters["awake"] = static_cast<double>(physics->awakeBodyCount());
  state.counters["contacts"] = static_cast<double>(physics->contactCount());
  world.clear();
}
// A fixed count, so that every run (and an instruction count) covers the same 60 s of game time.
BENCHMARK(BM_FinishedStageStep)
    ->ArgNames({"stage", "quiet"})
    ->ArgsProduct({{1, 7}, {0, 1}})
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

void BM_QuietStageFrame(benchmark::State& state) {
  auto host = makeHost();
  qb::World& world = host->world();
  game::assembleStage(*host, static_cast<int>(state.range(0)), static_cast<std::uint64_t>(state.range(1)));
  if (!quieten(world)) {
    state.SkipWithError("no player in the dungeon scene");
    return;
  }
  int rooms = 0;
  if (game::Dungeon1_Template* gen = game::Dungeon1_Template::instance.get()) {
    const qb::Vec3 at = game::Player::Instance->transform().position();
    for (auto& h : gen->Rooms) {
      qb::GameObject* room = h.get();
      if (!room) continue;
      const qb::Vec3 p = room->transform().position();
      if (state.range(2) != 0 && std::hypot(p.x - at.x, p.y - at.y) > 12.0f) world.destroy(room);
      else ++rooms;
    }
  }
  state.counters["rooms"] = rooms;
  host->render().setDrawOnDemand(false);
  for (int i = 0; i < 60; ++i) world.tick(1.0f / 60.0f);  // the room settles
  for (auto _ : state) measuredTick(world, 1.0f / 60.0f);
  world.clear();
}
BENCHMARK(BM_QuietStageFrame)
    ->ArgNames({"stage", "seed", "near"})
    ->ArgsProduct({{1, 7}, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 1}})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

void BM_DrawRoomView(benchmark::State& state) {
  auto host = makeHost();
  qb::World& world = host->world();
  const int stage = static_cast<int>(state.range(0));
  if (stage == 0) {
    world.loadSceneNow(1);
    for (int i = 0; i < 120; ++i) world.tick(1.0f / 60.0f);
  } else {
    game::assembleStage(*host, stage, 42);
  }
  qb::RenderSystem& render = host->render();
  render.setDrawOnDemand(false);
  world.tick(1.0f / 60.0f);
  for (auto _ : state) measuredRender(render, 1.0f / 60.0f);
  state.counters["culled"] = render.stats().culled;
  world.clear();
}
BENCHMARK(BM_DrawRoomView)->Arg(0)->Arg(1)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
