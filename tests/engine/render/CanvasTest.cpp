// The rasteriser's row paths against the same picture drawn one texel at a time: a texel drawn
// alone covers exactly its block at a whole-number scale, so both must leave the same pixels,
// whether the picture is flipped, turned a quarter, clipped at any canvas edge or partly see-through.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/render/Atlas.h"
#include "engine/render/Canvas.h"

namespace qb::test {
namespace {

// 5 x 4 texels: a clear border column, opaque texels, one half see-through texel, one clear
// hole, and a texel with colour but no alpha (it must not show).
AtlasImage picture() {
  AtlasImage img;
  img.width = 5;
  img.height = 4;
  img.pixels = {0u,          0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,  //
                0u,          0x80400000u, 0u,          0xFF00FFFFu, 0xFFFF00FFu,  //
                0x00FFFFFFu, 0xFF808080u, 0xFF101010u, 0xFFF0F0F0u, 0u,           //
                0u,          0u,          0xFF204060u, 0u,          0u};
  return img;
}

// A background every pixel of which differs, so a pixel left alone or written twice shows.
void paint(Canvas& c) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      c.data()[y * c.width() + x] = 0xFF000000u | static_cast<std::uint32_t>((x * 37 + y * 101) & 0xFFFFFF);
}

TEST(CanvasRows, WholePicturesMatchTheirTexelsDrawnOneByOne) {
  const AtlasImage img = picture();
  struct Case {
    const char* name;
    Vec2 origin, ax, ay;
    std::uint8_t alpha;  // tint alpha: 255 keeps the plain row copies
  };
  const Case cases[] = {
      {"inside, 1 px a texel", {6, 5}, {1, 0}, {0, 1}, 255},
      {"inside, 3 px a texel", {4, 3}, {3, 0}, {0, 3}, 255},
      {"mirrored left to right", {20, 2}, {-3, 0}, {0, 3}, 255},
      {"mirrored top to bottom", {3, 14}, {2, 0}, {0, -3}, 255},
      {"mirrored 1 px a texel", {12, 2}, {-1, 0}, {0, 1}, 255},
      {"clipped left", {-7, 4}, {3, 0}, {0, 3}, 255},
      {"clipped right", {18, 4}, {3, 0}, {0, 2}, 255},
      {"clipped top", {5, -6}, {2, 0}, {0, 3}, 255},
      {"clipped bottom", {5, 11}, {2, 0}, {0, 3}, 255},
      {"clipped on every side", {-4, -3}, {6, 0}, {0, 5}, 255},
      {"mirrored and clipped left", {5, 3}, {-3, 0}, {0, 2}, 255},
      {"quarter turn", {16, 3}, {0, 2}, {-2, 0}, 255},
      {"quarter turn, clipped", {4, -2}, {0, 3}, {-3, 0}, 255},
      {"translucent tint", {2, 2}, {3, 0}, {0, 2}, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas whole, texels;
    whole.resize(21, 15);
    texels.resize(21, 15);
    paint(whole);
    paint(texels);
    QuadJob q;
    q.image = &img;
    q.sx = 0;
    q.sy = 0;
    q.sw = img.width;
    q.sh = img.height;
    q.origin = c.origin;
    q.ax = c.ax;
    q.ay = c.ay;
    q.a = c.alpha;
    whole.draw(q);
    for (int v = 0; v < img.height; ++v)
      for (int u = 0; u < img.width; ++u) {
        QuadJob t = q;
        t.sx = u;
        t.sy = v;
        t.sw = 1;
        t.sh = 1;
        t.origin = c.origin + c.ax * static_cast<float>(u) + c.ay * static_cast<float>(v);
        texels.draw(t);
      }
    int differ = 0;
    for (int y = 0; y < whole.height(); ++y)
      for (int x = 0; x < whole.width(); ++x)
        if (whole.at(x, y) != texels.at(x, y)) ++differ;
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(whole.dirty().x0, texels.dirty().x0);
    EXPECT_EQ(whole.dirty().y1, texels.dirty().y1);
  }
}

TEST(CanvasRows, AlphaDecidesWhatShowsNotColour) {
  // One row of a scaled picture: clear, colour without alpha, opaque, see-through.
  AtlasImage img;
  img.width = 4;
  img.height = 1;
  img.pixels = {0u, 0x00FFFFFFu, 0xFF112233u, 0x80402010u};
  Canvas c;
  c.resize(8, 2);
  c.fill(0x000000u);
  QuadJob q;
  q.image = &img;
  q.sw = 4;
  q.sh = 1;
  q.ax = Vec2(2.0f, 0.0f);
  q.ay = Vec2(0.0f, 2.0f);
  c.draw(q);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(c.at(0, y), 0xFF000000u);
    EXPECT_EQ(c.at(3, y), 0xFF000000u) << "no alpha, no pixel";
    EXPECT_EQ(c.at(4, y), 0xFF112233u);
    EXPECT_EQ(c.at(6, y), 0xFF201008u) << "half strength over black";
  }
}

}  // namespace
}  // namespace qb::test
