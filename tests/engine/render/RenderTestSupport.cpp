/*
 * Builds the scene the render tests share and turns each drawn frame into pixels they can check.
 * SetUp replaces the global render settings, registers the atlas, then creates the renderer and
 * camera; sprite() adds objects, and frame() ticks the world, saves a PNG and loads it back.
 * TearDown restores the settings, but the atlas stays in the global library.
 */
#include "tests/engine/render/RenderTestSupport.h"

#include "engine/render/Atlas.h"
#include "tests/support/TestSupport.h"

namespace qb::test {

void addTestAtlas() {
  AtlasImage img;
  img.width = 64;
  img.height = 32;
  img.pixels.assign(static_cast<size_t>(img.width * img.height), 0u);
  // Does no bounds check, so rectangles must fit in 64x32; they must also match the frames in the
  // JSON below.
  auto put = [&](int x0, int y0, int w, int h, std::uint32_t c) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) img.pixels[static_cast<size_t>(y * img.width + x)] = c;
  };
  put(0, 0, 2, 2, kRed);      // arrow, left half
  put(2, 0, 2, 2, kBlue);     // arrow, right half
  put(8, 0, 8, 8, kWhite);    // square
  put(16, 0, 8, 8, kGray);    // gray
  put(24, 0, 8, 8, kGreen);   // green
  put(32, 0, 2, 2, kRed);     // anim frame 0
  put(36, 0, 2, 2, kGreen);   // anim frame 1
  put(40, 0, 16, 16, kGray);  // tile
  const auto j = nlohmann::json::parse(R"({
    "image": "atlases/test.png", "pixelsPerUnit": 40,
    "sprites": {
      "arrow":  {"frames": [{"x": 0, "y": 0, "w": 4, "h": 2}], "pivot": [2, 1]},
      "square": {"frames": [{"x": 8, "y": 0, "w": 8, "h": 8}], "pivot": [4, 4]},
      "gray":   {"frames": [{"x": 16, "y": 0, "w": 8, "h": 8}], "pivot": [4, 4]},
      "green":  {"frames": [{"x": 24, "y": 0, "w": 8, "h": 8}], "pivot": [4, 4]},
      "anim":   {"frames": [{"x": 32, "y": 0, "w": 2, "h": 2}, {"x": 36, "y": 0, "w": 2, "h": 2}], "pivot": [0, 0]},
      "tile":   {"frames": [{"x": 40, "y": 0, "w": 16, "h": 16}], "pivot": [0, 16]}
    }})");
  AtlasLibrary::global().add(Atlas::fromJson("test", j, std::move(img), "test atlas"));
}

void RenderScene::SetUp() {
  saved = RenderSettings::get();
  RenderSettings s = saved;
  s.canvasHeight = 180;
  s.integerScaling = true;
  RenderSettings::set(s);
  addTestAtlas();
  dir = makeTempDir("render");
  std::string err;
  render = RenderSystem::create(world, RenderOptions{true, 320, 180, "test"}, &err);
  // A failure here leaves SetUp with render null, which is why TearDown tests it.
  ASSERT_TRUE(render) << err;
  world.addSubsystem(render.get());
  auto& cam = world.createObject("Camera");
  camera = &cam.addComponent<Camera>();
  // 180 px / 4.5 units = 40 px per unit, the factor px() and py() use.
  camera->viewHeight = 4.5f;
  camera->background = Color(0.0f, 0.0f, 0.0f, 1.0f);
}

void RenderScene::TearDown() {
  // render is destroyed before world, so the world must let go of its raw pointer first.
  if (render) world.removeSubsystem(render.get());
  RenderSettings::set(saved);
}

SpriteRenderer& RenderScene::sprite(const std::string& ref, Vec3 pos, const std::string& layer, int order) {
  auto& go = world.createObject(ref);
  go.transform().setPosition(pos);
  auto& sr = go.addComponent<SpriteRenderer>();
  sr.setSprite(ref);
  sr.sortingLayer = layer;
  sr.order = order;
  return sr;
}

Shot RenderScene::frame() {
  world.tick(1.0f / 60.0f);
  // Shared by all tests in the process, so file names don't repeat.
  static int n = 0;
  const std::string path = dir + "/frame" + std::to_string(n++) + ".png";
  std::string err;
  EXPECT_TRUE(render->saveScreenshot(path, &err)) << err;
  return loadPng(path);
}

}  // namespace qb::test
