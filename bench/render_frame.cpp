// bench-libs: engine_render
// One rendered frame into a 1280x720 headless frame (the software canvas for the world, copied
// up onto the screen, and a line of UI text drawn on top): 2,000 sprites at a scale of about two
// pixels a texel (a quarter of them turned, one in seven mirrored, one in fifty dissolving),
// 20 point lights over a global light and 500 particles. The argument is the canvas height: 360
// is the game's setting (the canvas is scaled 2x to the screen), 720 draws the world at the full
// screen resolution. Goal on a desktop: under 4 ms per frame at 360.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/core/World.h"
#include "engine/render/Atlas.h"
#include "engine/render/Camera.h"
#include "engine/render/Light2D.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace {

// Eight 16x16 pictures with a transparent border and a two-tone body, like the game's sprites.
void addBenchAtlas() {
  qb::AtlasImage img;
  img.width = 8 * 16;
  img.height = 16;
  img.pixels.assign(static_cast<size_t>(img.width * img.height), 0u);
  nlohmann::json sprites = nlohmann::json::object();
  for (int s = 0; s < 8; ++s) {
    for (int y = 2; y < 16; ++y)
      for (int x = 2; x < 14; ++x)
        img.pixels[static_cast<size_t>(y * img.width + s * 16 + x)] =
            (x + y + s) % 5 ? 0xFF406080u + static_cast<std::uint32_t>(s * 0x101010) : 0xFFE0C080u;
    // Appended, not `"s" + std::to_string(s)`: GCC 12 warns wrongly there (-Wrestrict, bug 105651).
    sprites[std::string("s").append(std::to_string(s))] = {
        {"frames", {{{"x", s * 16}, {"y", 0}, {"w", 16}, {"h", 16}}}}, {"pivot", {8, 16}}};
  }
  nlohmann::json j = {{"image", "atlases/bench.png"}, {"pixelsPerUnit", 40}, {"sprites", sprites}};
  qb::AtlasLibrary::global().add(qb::Atlas::fromJson("bench", j, std::move(img), "bench atlas"));
}

class Ui : public qb::Subsystem {
 public:
  qb::RenderSystem* r = nullptr;
  void gui() override { r->drawText("Stage - 3   FPS: 60", qb::Vec2(16.0f, 16.0f), 3, qb::Color(1.0f)); }
};

void BM_RenderFrame(benchmark::State& state) {
  qb::RenderSettings settings = qb::RenderSettings::get();
  settings.canvasHeight = static_cast<int>(state.range(0));
  settings.integerScaling = true;
  qb::RenderSettings::set(settings);
  addBenchAtlas();

  qb::World world;
  world.seed(1);
  std::string err;
  auto render = qb::RenderSystem::create(world, qb::RenderOptions{true, 1280, 720, "bench"}, &err);
  if (!render) {
    state.SkipWithError(err.c_str());
    return;
  }
  world.addSubsystem(render.get());
  Ui ui;
  ui.r = render.get();
  world.addSubsystem(&ui);

  auto& cam = world.createObject("Camera").addComponent<qb::Camera>();
  cam.viewHeight = 4.4f;
  const float halfW = 4.4f * 16.0f / 9.0f * 0.5f, halfH = 2.2f;
  qb::Random& r = world.random();
  for (int i = 0; i < 2000; ++i) {
    auto& go = world.createObject("Sprite");
    go.transform().setPosition(qb::Vec3(r.range(-halfW, halfW), r.range(-halfH, halfH), 0.0f));
    if (i % 4 == 0) go.transform().setLocalEulerAngles(qb::Vec3(0.0f, 0.0f, r.range(0.0f, 360.0f)));
    if (i % 7 == 0) go.transform().setLocalEulerAngles(qb::Vec3(0.0f, 180.0f, 0.0f));
    auto& sr = go.addComponent<qb::SpriteRenderer>();
    sr.setSprite("bench/s" + std::to_string(i % 8));
    sr.order = i % 5;
    if (i % 50 == 0) sr.material().setFloat("_Fade", 0.5f);
  }
  auto& global = world.createObject("Global").addComponent<qb::Light2D>();
  global.type = qb::Light2D::Type::Global;
  global.intensity = 0.5f;
  for (int i = 0; i < 20; ++i) {
    auto& go = world.createObject("Light");
    go.transform().setPosition(qb::Vec3(r.range(-halfW, halfW), r.range(-halfH, halfH), 0.0f));
    auto& l = go.addComponent<qb::Light2D>();
    l.intensity = 1.2f;
    l.radius = 1.2f;
    l.color = qb::Color(1.0f, 0.8f, 0.6f, 1.0f);
  }
  auto& emitter = world.createObject("Particles").addComponent<qb::ParticleEmitter>();
  emitter.maxParticles = 500;
  emitter.area = qb::Vec2(halfW * 2.0f, halfH * 2.0f);
  emitter.lifetimeMin = emitter.lifetimeMax = 1000.0f;  // a steady 500 on screen
  emitter.speedMin = emitter.speedMax = 0.0f;
  emitter.emissionRate = 0.0f;
  emitter.emit(500);

  world.tick(1.0f / 60.0f);
  for (auto _ : state) world.tick(1.0f / 60.0f);
  const auto& st = render->stats();
  state.counters["drawn"] = st.sprites;
  state.counters["culled"] = st.culled;
  state.counters["lights"] = st.lights;
  state.counters["particles"] = emitter.particleCount();
  state.counters["canvasW"] = render->canvasSize().x;
  world.removeSubsystem(&ui);
  world.removeSubsystem(render.get());
}
BENCHMARK(BM_RenderFrame)
    ->Arg(360)
    ->Arg(720)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
