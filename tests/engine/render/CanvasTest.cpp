// The rasteriser's row paths against the same picture drawn one texel at a time: a texel drawn
// alone covers exactly its block at a whole-number scale, so both must leave the same pixels,
// whether the picture is flipped, turned a quarter, clipped at any canvas edge or partly see-through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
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

// Pixels that differ between two canvases of one size.
int differingPixels(const Canvas& a, const Canvas& b) {
  int differ = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.at(x, y) != b.at(x, y)) ++differ;
  return differ;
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
    EXPECT_EQ(differingPixels(whole, texels), 0);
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

// Turned pictures against the exact inverse mapping, pixel by pixel: a pixel whose centre lies
// inside the picture shows the texel under it (or, within a hair of a texel edge, a neighbour of
// it), and a pixel whose centre lies outside is left alone.
TEST(CanvasTurned, EachPixelShowsTheTexelUnderItsCentre) {
  constexpr int kW = 7, kH = 5;
  constexpr std::uint32_t kBack = 0xFF123456u;
  // Every texel its own opaque colour, one clear texel, and (for the second pass) one
  // see-through texel, which sends the rows through the per-pixel shader.
  auto texel = [](int u, int v) {
    return 0xFF000000u | static_cast<std::uint32_t>((u + 1) * 0x1F0000 + (v + 1) * 0x2F00 + 0x11);
  };
  struct Case {
    const char* name;
    float degrees, scale;
    bool flipX, flipY;
    Vec2 origin;
  };
  const Case cases[] = {
      {"30 degrees", 30, 1.0f, false, false, {9, 3}},
      {"45 degrees, 2 px a texel", 45, 2.0f, false, false, {12, 1}},
      {"89.5 degrees", 89.5f, 1.5f, false, false, {15, 4}},
      {"a quarter turn from sine and cosine", 90, 2.0f, false, false, {18, 2}},
      {"half turn", 180, 1.0f, false, false, {16, 12}},
      {"three quarters", 270, 1.5f, false, false, {5, 17}},
      {"-20 degrees", -20, 1.0f, false, false, {4, 8}},
      {"-135 degrees, 1.7 px a texel", -135, 1.7f, false, false, {12, 16}},
      {"mirrored left to right", 25, 1.3f, true, false, {14, 4}},
      {"mirrored top to bottom", 60, 1.0f, false, true, {10, 10}},
      {"mirrored both ways", -70, 2.0f, true, true, {12, 10}},
      {"clipped left", 35, 2.0f, false, false, {-3, 4}},
      {"clipped right", -40, 2.0f, false, false, {19, 6}},
      {"clipped top", 15, 2.0f, false, false, {8, -4}},
      {"clipped bottom", 120, 2.0f, false, false, {12, 17}},
      {"clipped on every side", 10, 5.0f, false, false, {-6, -6}},
  };
  for (const bool seeThrough : {false, true}) {
    AtlasImage img;
    img.width = kW;
    img.height = kH;
    std::map<std::uint32_t, std::pair<int, int>> where;
    for (int v = 0; v < kH; ++v)
      for (int u = 0; u < kW; ++u) {
        img.pixels.push_back(texel(u, v));
        where[texel(u, v)] = {u, v};
      }
    img.pixels[1 * kW + 2] = 0u;  // a clear hole
    if (seeThrough) img.pixels[3 * kW + 4] = 0x80FFFFFFu;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (seeThrough ? ", see-through texel" : ""));
      const float a = c.degrees * 3.14159265358979f / 180.0f;
      QuadJob q;
      q.image = &img;
      q.sw = kW;
      q.sh = kH;
      q.origin = c.origin;
      q.ax = Vec2(std::cos(a), std::sin(a)) * (c.scale * (c.flipX ? -1.0f : 1.0f));
      q.ay = Vec2(-std::sin(a), std::cos(a)) * (c.scale * (c.flipY ? -1.0f : 1.0f));
      Canvas canvas;
      canvas.resize(24, 20);
      canvas.fill(kBack);
      canvas.draw(q);
      const double det = static_cast<double>(q.ax.x) * q.ay.y - static_cast<double>(q.ax.y) * q.ay.x;
      int inside = 0;
      for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
          SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y);
          const double px = x + 0.5 - q.origin.x, py = y + 0.5 - q.origin.y;
          const double u = (px * q.ay.y - py * q.ay.x) / det, v = (q.ax.x * py - q.ax.y * px) / det;
          const std::uint32_t got = canvas.at(x, y);
          constexpr double hair = 1e-3;
          if (u < -hair || v < -hair || u >= kW + hair || v >= kH + hair) {
            EXPECT_EQ(got, kBack) << "outside the picture";
            continue;
          }
          const bool clearlyInside = u >= hair && v >= hair && u < kW - hair && v < kH - hair;
          const int eu = static_cast<int>(std::floor(u)), ev = static_cast<int>(std::floor(v));
          const bool onEdge = std::fabs(u - std::round(u)) < hair || std::fabs(v - std::round(v)) < hair;
          if (!clearlyInside) continue;  // on the outline itself either answer is right
          ++inside;
          const auto hit = where.find(got);
          if (hit == where.end()) {
            // The background (a clear texel) or a blend (the see-through one).
            const std::uint32_t under = img.pixels[static_cast<size_t>(ev * kW + eu)];
            if (!onEdge) {
              EXPECT_NE(under >> 24, 255u) << "an opaque texel left the pixel as it was";
            }
            continue;
          }
          const auto [tu, tv] = hit->second;
          if (onEdge) {
            EXPECT_LE(std::abs(tu - eu), 1);
            EXPECT_LE(std::abs(tv - ev), 1);
          } else {
            EXPECT_EQ(tu, eu);
            EXPECT_EQ(tv, ev);
          }
        }
      EXPECT_GT(inside, 0);
    }
  }
}

// A quarter turn each way reads exactly what an upright drawing of the turned picture shows.
TEST(CanvasTurned, QuarterTurnsMatchTheTurnedPictureDrawnUpright) {
  const AtlasImage img = picture();  // 5 x 4
  AtlasImage turned;                 // 4 x 5: a quarter turn clockwise (on screen, y down)
  turned.width = img.height;
  turned.height = img.width;
  turned.pixels.resize(img.pixels.size());
  for (int v = 0; v < img.height; ++v)
    for (int u = 0; u < img.width; ++u)
      turned.pixels[static_cast<size_t>(u * turned.width + (img.height - 1 - v))] =
          img.pixels[static_cast<size_t>(v * img.width + u)];
  for (const float s : {1.0f, 3.0f}) {
    for (const bool back : {false, true}) {
      SCOPED_TRACE(::testing::Message() << s << " px a texel" << (back ? ", turned back the other way" : ""));
      QuadJob q;
      q.image = &img;
      q.sw = img.width;
      q.sh = img.height;
      // Clockwise: u runs down the screen, v runs right to left. The other way: u up, v right.
      q.ax = back ? Vec2(0.0f, -s) : Vec2(0.0f, s);
      q.ay = back ? Vec2(s, 0.0f) : Vec2(-s, 0.0f);
      q.origin = back ? Vec2(-2.0f, 17.0f) : Vec2(13.0f, -1.0f);
      QuadJob up = q;
      up.image = &turned;
      up.sw = turned.width;
      up.sh = turned.height;
      up.ax = Vec2(back ? -s : s, 0.0f);
      up.ay = Vec2(0.0f, back ? -s : s);
      up.origin = back ? q.origin + Vec2(s * static_cast<float>(img.height), 0.0f)
                       : q.origin - Vec2(s * static_cast<float>(img.height), 0.0f);
      Canvas a, b;
      a.resize(21, 15);
      b.resize(21, 15);
      paint(a);
      paint(b);
      a.draw(q);
      b.draw(up);
      EXPECT_EQ(differingPixels(a, b), 0);
    }
  }
}

}  // namespace
}  // namespace qb::test
