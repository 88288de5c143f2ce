// A scene change at a gate: from the character's touch of the hub gate (hub to stage 1) or of a
// stage gate (stage to stage) to the end of the next scene's first frame: the save written by the
// gate, the old scene removed, the new one built (the dungeon grows its rooms from data) and its
// first frame run. Goal: at most 100 ms of compute. The counter "savedFirst" is 1 when the gate's
// record was in place before the load began.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "game/GameRegistration.h"
#include "game/dungeon/gateDung.h"
#include "game/dungeon/gatePeaLand.h"
#include "game/hud/UI_Inventory.h"
#include "game/player/Player.h"
#include "game/settings/SaveData.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kCarried = 27;  // a bow in slot 0: the hub gate unlocks, and every gate saves it

std::string tempDir(const char* tag) {
  std::string base = "/tmp/qb-bench-" + std::string(tag) + "-XXXXXX";
  char* d = mkdtemp(base.data());
  return d ? std::string(d) : std::string("/tmp");
}

struct Game {
  Game() {
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    game::registerGameComponents(qb::ComponentRegistry::global());
    qb::setPersistentDataPath(tempDir("save"));
    qb::EngineOptions o;
    o.dataDir = tempDir("data");
    host = std::make_unique<qb::EngineHost>(o);
    host->world().seed(3);
    host->world().sceneList().load();
  }
  ~Game() {
    host.reset();
    game::SaveData::waitForSaves();
  }
  qb::World& world() { return host->world(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world().tick(kFrame);
  }
  void carry() {
    if (game::UI_Inventory* inv = game::UI_Inventory::instance.get()) inv->item[0]->ItemID = kCarried;
  }
  qb::Collider& body() { return *game::Player::Instance->gameObject().getComponent<qb::Collider>(); }
  bool saved() { return game::SaveData::LoadState().MyItemSlot[0] == kCarried; }
  /// The touch, then frames until the new scene has run its first frame.
  template <class Touch>
  void change(Touch touch, benchmark::State& state, int& savedFirst) {
    touch();
    state.PauseTiming();
    savedFirst += saved() ? 1 : 0;
    state.ResumeTiming();
    world().tick(kFrame);  // the load at the frame's end builds the next scene
    world().tick(kFrame);  // its first frame
  }
  std::unique_ptr<qb::EngineHost> host;
};

void BM_HubGateToStage1(benchmark::State& state) {
  Game g;
  int savedFirst = 0, n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g.world().loadSceneNow(4);
    g.frames(3);
    g.carry();
    g.frames(2);  // a physics step sees the weapon: the gate unlocks
    auto* gate = g.world().findObjectOfType<game::gatePeaLand>();
    state.ResumeTiming();
    g.change([&] { gate->onTriggerEnter(g.body()); }, state, savedFirst);
    ++n;
    if (g.world().currentScene() != 5) state.SkipWithError("the hub gate did not lead into the dungeon");
  }
  state.counters["savedFirst"] = n ? static_cast<double>(savedFirst) / n : 0.0;
}
BENCHMARK(BM_HubGateToStage1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_StageGateToNextStage(benchmark::State& state) {
  Game g;
  g.world().prefs()->setInt("stage", 1);
  g.world().loadSceneNow(5);
  g.frames(5);
  int savedFirst = 0, n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g.world().prefs()->setInt("stage", 1 + n % 5);  // stages 1 to 5 go on to the next stage
    g.carry();
    qb::GameObject* go = g.world().instantiate(std::string("templates/gate_dung.json"), qb::Vec3(0.0f));
    auto* gate = go->getComponent<game::gateDung>();
    state.ResumeTiming();
    g.change([&] { gate->onTriggerEnter(g.body()); }, state, savedFirst);
    ++n;
    if (g.world().currentScene() != 5) state.SkipWithError("the stage gate did not rebuild the dungeon");
  }
  state.counters["savedFirst"] = n ? static_cast<double>(savedFirst) / n : 0.0;
}
BENCHMARK(BM_StageGateToNextStage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
