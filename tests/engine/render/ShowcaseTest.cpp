// A small scene with every kind of drawable, drawn with the game's own art: tiles, a character,
// a dissolving weapon, torch lights over a dim global light, sparks, world text and UI text.
// The frame is checked by content; set QB_SHOT_DIR to keep the picture for a look.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Assets.h"
#include "engine/render/Light2D.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/TileLayer.h"
#include "engine/render/WorldText.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace qb::test {
namespace {

// The fixture is also a Subsystem of its own world: while it is registered, every frame calls its
// gui(), which paints the overlay through the renderer made in SetUp(). It is therefore added only
// once the renderer is known to exist, and TearDown() takes both out of the world again before the
// members are destroyed.
class Showcase : public ::testing::Test, public Subsystem {
 protected:
  void SetUp() override {
    // The asset roots come first, so that the settings reload and the renderer's start look for
    // their files under these folders.
    assets::setRoots({QB_BUILD_ASSETS, QB_SOURCE_ASSETS});
    RenderSettings::reload();
    std::string err;
    render = RenderSystem::create(world, RenderOptions{true, 1280, 720, "showcase"}, &err);
    ASSERT_TRUE(render) << err;
    world.addSubsystem(render.get());
    world.addSubsystem(this);  // after the renderer: draws the UI in the GUI pass
  }
  void TearDown() override {
    // Both leave the world while they are still alive, in the reverse of the order they were
    // added, so the world is not left holding pointers to them.
    world.removeSubsystem(this);
    world.removeSubsystem(render.get());
  }
  void gui() override {
    // Drawn first because later calls paint over earlier ones: at 60% black it would dim any text
    // already there. It spans y 8 to 88; the last line, nine font pixels at scale 2 from y 64,
    // ends at 82.
    render->fillRect(ScreenRect{8, 8, 300, 80}, Color(0.0f, 0.0f, 0.0f, 0.6f));
    render->drawText("Stage - 3", Vec2(16, 16), 4, Color(1.0f));
    render->drawText("FPS: 60", Vec2(16, 64), 2, Color(1.0f, 0.9f, 0.3f, 1.0f));
    render->drawSprite("weapons/weapon_02", ScreenRect{1120, 24, 120, 84}, Color(1.0f));
  }
  // Declared before the renderer, so it is destroyed after it: members go in reverse order, and
  // the renderer was created on this world.
  World world;
  std::unique_ptr<RenderSystem> render;
};

TEST_F(Showcase, EveryKindOfDrawableComesTogether) {
  world.seed(3);
  // Back wall and ground, 24 x 10 cells of 0.4 units, top-left corner at (-4.8, 2).
  auto& wall = world.createObject("Wall").addComponent<TileLayer>();
  wall.transform().setPosition(Vec3(-4.8f, 2.0f, 1.0f));
  wall.sortingLayer = "Background";
  wall.setSize(24, 10);
  // Every fifth diagonal gets the second picture: cells (0, 0), (4, 1) and (3, 2) all have x + y
  // divisible by 5.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 24; ++x)
      wall.setTile(x, y, (x + y) % 5 ? "tiles/tile_dungeon_bg_a" : "tiles/tile_dungeon_bg_b");
  auto& ground = world.createObject("Ground").addComponent<TileLayer>();
  // Three rows of 0.4 down from -0.8 end at -2, level with the bottom of the wall (2 - 10 * 0.4).
  ground.transform().setPosition(Vec3(-4.8f, -0.8f, 0.0f));
  ground.setSize(24, 3);
  for (int x = 0; x < 24; ++x) {
    ground.setTile(x, 0, "tiles/tile_dungeon_t");
    ground.setTile(x, 1, "tiles/tile_dungeon_c");
    ground.setTile(x, 2, x % 3 ? "tiles/tile_dungeon_c_deep" : "tiles/tile_dungeon_c_alt");
  }

  auto& player = world.createObject("Player");
  // The pivot sits 15 art pixels, at 40 to the unit, above the ground's top edge: y = -0.425.
  player.transform().setPosition(Vec3(0.0f, -0.8f + 15.0f / 40.0f, 0.0f));
  player.addComponent<SpriteRenderer>().setSprite("player/player_idle:0");
  auto& left = world.createObject("Facing left");
  left.transform().setPosition(Vec3(-1.2f, -0.8f + 15.0f / 40.0f, 0.0f));
  left.transform().setLocalEulerAngles(Vec3(0.0f, 180.0f, 0.0f));
  left.addComponent<SpriteRenderer>().setSprite("player/player_move:2");

  auto& sword = world.createObject("Sword");
  sword.transform().setPosition(Vec3(1.3f, -0.4f, 0.0f));
  sword.transform().setLocalEulerAngles(Vec3(0.0f, 0.0f, 30.0f));
  auto& swordSprite = sword.addComponent<SpriteRenderer>();
  swordSprite.setSprite("weapons/weapon_01");
  swordSprite.material().setFloat("_Fade", 0.55f);

  for (float x : {-2.4f, 2.4f}) {
    auto& torch = world.createObject("Torch");
    torch.transform().setPosition(Vec3(x, 0.4f, 0.0f));
    torch.addComponent<SpriteRenderer>().setSprite("tiles/tile_deco_torch:1");
    auto& l = torch.addComponent<Light2D>();
    l.color = Color(1.0f, 0.7f, 0.4f, 1.0f);
    l.intensity = 1.4f;
    l.radius = 1.6f;
    l.innerRadius = 0.2f;
  }
  auto& global = world.createObject("Global light").addComponent<Light2D>();
  global.type = Light2D::Type::Global;
  global.intensity = 0.45f;
  global.color = Color(0.7f, 0.75f, 1.0f, 1.0f);

  auto& sparks = world.createObject("Sparks").addComponent<ParticleEmitter>();
  sparks.transform().setPosition(Vec3(2.4f, 0.6f, 0.0f));
  // At 40 a second, living 0.4 to 0.9 seconds, a steady flow keeps between 16 and 36 sparks alive.
  sparks.emissionRate = 40.0f;
  sparks.lifetimeMin = 0.4f;
  sparks.lifetimeMax = 0.9f;
  sparks.speedMin = 0.3f;
  sparks.speedMax = 0.8f;
  sparks.spread = 70.0f;
  sparks.startColor = Color(1.0f, 0.8f, 0.3f, 1.0f);
  sparks.endColor = Color(1.0f, 0.2f, 0.0f, 0.0f);
  sparks.startSize = 0.05f;
  sparks.endSize = 0.025f;
  sparks.sortingLayer = "Effects";

  auto& number = world.createObject("Damage");
  number.transform().setPosition(Vec3(0.0f, 0.8f, 0.0f));
  auto& text = number.addComponent<WorldText>();
  text.text = "12.5";
  text.color = Color(1.0f, 0.3f, 0.3f, 1.0f);
  text.size = 0.3f;
  text.sortingLayer = "unlit";

  auto& camGo = world.createObject("Camera");
  auto& cam = camGo.addComponent<Camera>();
  // 720 pixels over 4.5 units is 160 a unit, so an art pixel covers exactly four screen pixels
  // each way.
  cam.viewHeight = 4.5f;
  cam.background = Color(0.05f, 0.04f, 0.08f, 1.0f);
  cam.target = Handle<GameObject>(&player);
  cam.followOffset = Vec2(0.0f, 0.6f);

  // The sparks need some time to appear before the picture is taken, or the particle check below
  // would have nothing to count.
  runFrames(world, 30);
  const std::string dir = makeTempDir("showcase");
  std::string err;
  ASSERT_TRUE(render->saveScreenshot(dir + "/showcase.png", &err)) << err;
  if (const char* keep = std::getenv("QB_SHOT_DIR"))
    render->saveScreenshot(std::string(keep) + "/qb-render-showcase.png");
  const Shot s = loadPng(dir + "/showcase.png");
  ASSERT_EQ(s.w, 1280);
  EXPECT_EQ(render->canvasScale(), 2.0f);
  // The wall has 240 cells, so a larger count means that more than the wall was drawn.
  EXPECT_GT(render->stats().sprites, 24 * 10);
  EXPECT_GE(render->stats().lights, 2);
  EXPECT_GT(sparks.particleCount(), 0);
  // The UI text is drawn over its dark box, unlit: pure white pixels in "Stage - 3".
  EXPECT_GT(s.count(kWhite, 16, 16, 300, 60), 100);
  // The torch-lit wall near a torch is brighter than the wall between the torches.
  const Vec2 nearTorch = render->worldToScreen(Vec3(2.1f, 0.9f, 0.0f));
  // This point is about 2.2 units from the right torch and 3.2 from the left, outside both radii
  // of 1.6; the other is about 0.6 from the right torch, well inside.
  const Vec2 between = render->worldToScreen(Vec3(0.6f, 1.6f, 0.0f));
  // Sums red, green and blue, 0 to 765, and leaves out the alpha in the top byte.
  auto lum = [&](Vec2 p) {
    const std::uint32_t c = s.at(static_cast<int>(p.x), static_cast<int>(p.y));
    return channel(c, 16) + channel(c, 8) + channel(c, 0);
  };
  EXPECT_GT(lum(nearTorch), lum(between));
}

}  // namespace
}  // namespace qb::test
