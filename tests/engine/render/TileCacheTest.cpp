// Tile layers drawn from cached pictures: the same pixels as drawing tile by tile, frame after
// frame of a moving camera, wherever the pictures are used (and tile by tile where they cannot
// be: between zooms, turned, translucent); a cell changed at run time remakes only the pictures
// it touches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Atlas.h"
#include "engine/render/Light2D.h"
#include "engine/render/TileLayer.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace qb::test {
namespace {

// "cache/brick" 16x16 two-tone with a clear notch, "cache/tall" 16x32 (sticks a cell up),
// "cache/glass" 16x16 half transparent; 40 px per unit like the game's art.
void addCacheAtlas() {
  AtlasImage img;
  img.width = 48;
  img.height = 32;
  img.pixels.assign(static_cast<size_t>(img.width * img.height), 0u);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (!(x < 4 && y < 4)) img.pixels[static_cast<size_t>(y * 48 + x)] = (x + 2 * y) % 7 ? 0xFF8A5A3Cu : 0xFFD0B070u;
  for (int y = 0; y < 32; ++y)
    for (int x = 16; x < 32; ++x) img.pixels[static_cast<size_t>(y * 48 + x)] = y < 6 ? 0xFF40A040u : 0xFF305030u;
  for (int y = 0; y < 16; ++y)
    for (int x = 32; x < 48; ++x) img.pixels[static_cast<size_t>(y * 48 + x)] = 0x80404060u;
  const nlohmann::json j = nlohmann::json::parse(R"({
    "image": "atlases/cache.png", "pixelsPerUnit": 40,
    "sprites": {
      "brick": {"frames": [{"x": 0, "y": 0, "w": 16, "h": 16}], "pivot": [0, 16]},
      "tall":  {"frames": [{"x": 16, "y": 0, "w": 16, "h": 32}], "pivot": [0, 32]},
      "glass": {"frames": [{"x": 32, "y": 0, "w": 16, "h": 16}], "pivot": [0, 16]}
    }})");
  AtlasLibrary::global().add(Atlas::fromJson("cache", j, std::move(img), "cache atlas"));
}

class TileCache : public RenderScene {
 protected:
  void SetUp() override {
    RenderScene::SetUp();
    addCacheAtlas();
    render->setTileCache(true);
  }
  // A layer of `w` x `h` cells of 0.4 units, its top-left corner at `corner`: bricks with every
  // third flipped and shaded darker, a tall tile now and then.
  TileLayer& wall(Vec2 corner, int w, int h, const std::string& layer = "Default", int order = 0) {
    auto& t = world.createObject("Wall").addComponent<TileLayer>();
    t.transform().setPosition(Vec3(corner, 0.0f));
    t.sortingLayer = layer;
    t.order = order;
    t.setSize(w, h);
    t.shades.assign(static_cast<size_t>(w * h), 255);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if ((x * 5 + y * 3) % 11 == 0) continue;  // a gap
        const int k = x + y * w;
        t.setTile(x, y, k % 13 == 0 ? "cache/tall" : "cache/brick",
                  static_cast<std::uint8_t>(k % 3 == 0   ? TileLayer::FlipX
                                            : k % 5 == 0 ? TileLayer::FlipY
                                                         : 0));
        t.shades[static_cast<size_t>(k)] = static_cast<std::uint8_t>(k % 3 == 0 ? 170 : 255);
      }
    return t;
  }
};

TEST_F(TileCache, DrawsTheSamePixelsAsTileByTileWhereverItIsUsed) {
  struct Case {
    const char* name;
    Vec2 corner;       // of the back wall
    float viewHeight;  // 4.5: one canvas pixel per texel, 2.25: two, 4.3: in between
    float roll;        // camera roll, degrees
    bool glass;        // a translucent tile in the front layer
    float alpha;       // the front layer's tint alpha
    bool lit;          // a point light over a dim global light
    int cached;        // layers expected from pictures each frame (-1: either way)
  };
  const Case cases[] = {
      {"whole pixels", {-3.0f, 1.6f}, 4.5f, 0.0f, false, 1.0f, false, 2},
      {"a quarter pixel off", {-3.00625f, 1.60625f}, 4.5f, 0.0f, false, 1.0f, false, 2},
      {"half a pixel off", {-3.0125f, 1.6125f}, 4.5f, 0.0f, false, 1.0f, false, 1},  // the back wall: either way
      {"two pixels a texel", {-3.0f, 1.6f}, 2.25f, 0.0f, false, 1.0f, false, 2},
      {"lit", {-3.0f, 1.6f}, 4.5f, 0.0f, false, 1.0f, true, 2},
      {"between zooms", {-3.0f, 1.6f}, 4.3f, 0.0f, false, 1.0f, false, 0},
      {"turned camera", {-3.0f, 1.6f}, 4.5f, 2.0f, false, 1.0f, false, 0},
      {"the slightest roll (a shake dying out)", {-3.0f, 1.6f}, 4.5f, 1e-5f, false, 1.0f, false, 2},
      {"a roll upright tiles ride but the camera is not rounded for",
       {-3.0f, 1.6f},
       4.5f,
       0.003f,
       false,
       1.0f,
       false,
       -1},
      {"translucent tile", {-3.0f, 1.6f}, 4.5f, 0.0f, true, 1.0f, false, 1},
      {"translucent tint", {-3.0f, 1.6f}, 4.5f, 0.0f, false, 0.6f, false, 1},
  };
  render->setCacheCheck(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Component*> made;
    TileLayer& back = wall(c.corner, 20, 9, "Background");
    made.push_back(&back);
    made.push_back(&sprite("test/square", Vec3(0.3f, 0.2f, 0.0f), "Default", -1));  // between the layers
    TileLayer& front = wall(Vec2(-2.0f, -0.4f), 12, 3);
    front.color.a = c.alpha;
    if (c.glass) front.setTile(3, 1, "cache/glass");
    made.push_back(&front);
    if (c.lit) {
      auto& g = world.createObject("Global").addComponent<Light2D>();
      g.type = Light2D::Type::Global;
      g.intensity = 0.4f;
      auto& p = world.createObject("Torch").addComponent<Light2D>();
      p.transform().setPosition(Vec3(0.5f, 0.0f, 0.0f));
      p.radius = 1.5f;
      p.intensity = 1.5f;
      made.push_back(&g);
      made.push_back(&p);
    }
    camera->viewHeight = c.viewHeight;
    camera->transform().setLocalEulerAngles(Vec3(0.0f, 0.0f, c.roll));
    const long before = render->cacheCheck().pixelsDiffering, framesBefore = render->cacheCheck().frames;
    for (int i = 0; i < 24; ++i) {
      // Sub-pixel steps both ways, and whole pixels.
      camera->transform().setPosition(Vec3(0.013f * static_cast<float>(i), -0.0071f * static_cast<float>(i), 0.0f));
      frame();
      if (c.cached >= 0) {
        EXPECT_EQ(render->stats().layersCached, c.cached) << "frame " << i;
      }
    }
    EXPECT_EQ(render->cacheCheck().frames - framesBefore, 24);
    EXPECT_EQ(render->cacheCheck().pixelsDiffering - before, 0) << "pixels differ from drawing tile by tile";
    for (Component* m : made) remove(*m);
    camera->transform().setLocalEulerAngles(Vec3(0.0f));
    frame();
  }
}

TEST_F(TileCache, ACellChangedAtRunTimeRemakesOnlyThePicturesItTouches) {
  // 40 x 24 cells of 16 px: 5 x 3 pictures of 128 px (16 px of tall tiles stick out on top), of
  // which the 320 x 180 view shows a few.
  TileLayer& t = wall(Vec2(-4.0f, 2.25f), 40, 24);
  render->setCacheCheck(true);
  frame();
  const int shown = render->stats().chunksDrawn;
  EXPECT_GT(render->stats().chunksBuilt, 0);
  EXPECT_GT(shown, 1);
  frame();
  EXPECT_EQ(render->stats().chunksBuilt, 0) << "nothing changed: nothing is drawn again";
  EXPECT_EQ(render->stats().chunksDrawn, shown);
  struct Edit {
    const char* what;
    int x, y;
    const char* sprite;
    int remade;
  };
  // Tile rows sit 16 px below the grid's top (the tall tiles' overhang), so rows 0-6 make the
  // first row of pictures and row 7 starts the second; a tall tile in row 7 reaches up into the first.
  const Edit edits[] = {{"a brick inside a picture", 5, 3, "cache/brick", 1},
                        {"a cell emptied", 6, 3, "", 1},
                        {"a tall tile across two pictures", 3, 7, "cache/tall", 2},
                        {"a cell off screen", 39, 23, "cache/brick", 0}};
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    t.setTile(e.x, e.y, SpriteRef(e.sprite));
    frame();
    EXPECT_EQ(render->stats().chunksBuilt, e.remade);
    EXPECT_EQ(render->stats().layersCached, 1);
  }
  // Many edits in one frame, more than the layer lists: everything in view is made anew.
  for (int i = 0; i < 300; ++i) t.setTile(i % 40, 10 + i / 40, "cache/brick");
  frame();
  EXPECT_EQ(render->stats().chunksBuilt, shown);
  t.setTiles(std::vector<SpriteRef>(40 * 24, SpriteRef("cache/brick")));
  frame();
  EXPECT_EQ(render->stats().chunksBuilt, shown) << "the whole grid replaced";
  EXPECT_EQ(render->cacheCheck().framesDiffering, 0);
  // The edit shows: the emptied cell is background where the direct drawing leaves it.
  render->setCacheCheck(false);
  t.setTile(5, 5, SpriteRef());
  const Shot s = frame();
  const Vec2 cell = render->worldToScreen(Vec3(-4.0f + 5 * 0.4f + 0.2f, 2.25f - 5 * 0.4f - 0.2f, 0.0f));
  EXPECT_EQ(s.at(static_cast<int>(cell.x), static_cast<int>(cell.y)), kBlack);
}

}  // namespace
}  // namespace qb::test
