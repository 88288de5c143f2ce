// bench-libs: engine
// Loading and checking a template whose one object carries N copies of one component, and
// building an object from it. Goal: linear in N (10,000 copies in well under a second; the
// time per copy stays flat as N grows).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace {

std::string tempDir() {
  std::string base = "/tmp/qb-bench-template-XXXXXX";
  char* d = mkdtemp(base.data());
  return d ? std::string(d) : std::string("/tmp");
}

// Copies of a drawn component, and of a collider (each joins the object's body).
const char* const kinds[] = {R"({"type": "SpriteRenderer", "order": 1})",
                             R"({"type": "BoxCollider", "size": [0.1, 0.1]})",
                             R"({"type": "Animator", "controller": "anim/witch.json"})",
                             R"({"type": "Light2D"})",
                             R"({"type": "AudioSource"})",
                             R"({"type": "Rigidbody"})"};

void BM_TemplateOfManyComponents(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  const std::string dir = tempDir();
  std::string text = R"({"name": "Many", "components": [)";
  for (int i = 0; i < n; ++i) text += std::string(i ? "," : "") + kinds[state.range(1)];
  text += "]}";
  std::ofstream(dir + "/many.json") << text;
  auto roots = qb::assets::defaultRoots("");
  roots.insert(roots.begin(), dir);
  qb::assets::setRoots(roots);
  qb::EngineHost::registerEngineComponents();
  qb::EngineOptions o;
  o.dataDir = dir + "/data";
  qb::EngineHost host(o);
  qb::World& world = host.world();
  for (auto _ : state) {
    qb::Template::clearCache();
    auto t = qb::Template::get("many.json");
    qb::GameObject* go = world.instantiate(*t);
    benchmark::DoNotOptimize(go);
    // Removing it takes a frame, whose physics step is not part of loading.
    state.PauseTiming();
    world.destroy(go);
    world.tick(1.0f / 60.0f);
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}
// The fitted order ("BigO") should read N, not N^2.
BENCHMARK(BM_TemplateOfManyComponents)
    ->ArgsProduct({{1000, 2500, 5000, 10000}, {0, 1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
