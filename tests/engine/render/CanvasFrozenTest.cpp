// The rasteriser against a frozen copy of itself from before its sprite work (CanvasReference):
// ink looked up per frame instead of searched for, dissolve patterns kept from draw to draw,
// bounds handed in from the sprite collection. Every pixel must stay what it was, over a table
// of edge cases and many seeded random jobs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/Atlas.h"
#include "engine/render/Canvas.h"
#include "tests/engine/render/oracles/CanvasReference.h"

namespace qb::test {
namespace {

constexpr int kCanvasW = 72, kCanvasH = 52;

// A 48 x 40 sheet: a sprite with a clear border and a two-tone body, a see-through ghost, a
// picture with clear rows, holes and colour without alpha, a solid tile and a 1 x 1 dot.
struct Sheet {
  AtlasImage img;
  struct Rect {
    int x, y, w, h;
  };
  std::vector<Rect> rects;
  std::vector<std::shared_ptr<const TexelInk>> inks;

  Sheet() {
    img.width = 48;
    img.height = 40;
    img.pixels.assign(static_cast<size_t>(img.width * img.height), 0u);
    auto set = [&](int x, int y, std::uint32_t c) { img.pixels[static_cast<size_t>(y * img.width + x)] = c; };
    for (int y = 2; y < 16; ++y)  // sprite: 16 x 16 at (0, 0)
      for (int x = 2; x < 14; ++x) set(x, y, (x + y) % 5 ? 0xFF406080u : 0xFFE0C080u);
    for (int y = 0; y < 12; ++y)  // ghost: 12 x 12 at (16, 0), alpha varies
      for (int x = 0; x < 12; ++x)
        set(16 + x, y, (static_cast<std::uint32_t>((x * 20 + y * 3) & 255) << 24) | 0x00A0B0C0u);
    for (int y = 0; y < 10; ++y)  // holes: 14 x 10 at (28, 0)
      for (int x = 0; x < 14; ++x) {
        if (y == 0 || y == 4 || x == 13) continue;  // clear rows and a clear column
        const std::uint32_t c = (x * 7 + y * 3) % 9 == 0 ? 0x00FFFFFFu
                                : (x + y) % 6 == 0
                                    ? 0u
                                    : 0xFF000000u | static_cast<std::uint32_t>(x * 0x111111 + y * 0x030507);
        set(28 + x, y, c);
      }
    for (int y = 16; y < 32; ++y)  // tile: 16 x 16 at (0, 16), solid
      for (int x = 0; x < 16; ++x) set(x, y, 0xFF000000u | static_cast<std::uint32_t>((x * 13 + y * 29) * 0x010203));
    set(47, 39, 0xFFFF00FFu);  // dot
    rects = {{0, 0, 16, 16}, {16, 0, 12, 12}, {28, 0, 14, 10}, {0, 16, 16, 16},
             {47, 39, 1, 1}, {4, 4, 6, 9},    {0, 0, 48, 40}};
    for (const Rect& r : rects) inks.push_back(TexelInk::of(img, r.x, r.y, r.w, r.h));
  }
};

void paintBack(std::vector<std::uint32_t>& px) {
  for (size_t i = 0; i < px.size(); ++i)
    px[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) & 0xFFFFFFu);
}

// Draws the job with the frozen rasteriser and the real one (with and without its ink, and with
// bounds handed in) on the same background; the number of pixels that differ, over all of them.
int mismatches(const Sheet& sheet, QuadJob q, int rect, std::string& what) {
  std::vector<std::uint32_t> ref(static_cast<size_t>(kCanvasW * kCanvasH));
  paintBack(ref);
  Canvas canvas;
  canvas.resize(kCanvasW, kCanvasH);
  const bool refDrawn = frozenDraw(ref.data(), kCanvasW, kCanvasH, q);
  int bad = 0;
  for (int pass = 0; pass < 3; ++pass) {
    QuadJob job = q;
    job.ink = pass == 0 || rect < 0 ? nullptr : sheet.inks[static_cast<size_t>(rect)].get();
    std::vector<std::uint32_t> back(ref.size());
    paintBack(back);
    std::copy(back.begin(), back.end(), canvas.data());
    bool drawn;
    if (pass == 2) {
      PixelRect bb;
      drawn = canvas.bounds(job, bb) && canvas.draw(job, bb);
    } else {
      drawn = canvas.draw(job);
    }
    if (drawn != refDrawn) what = "culled differently";
    for (int i = 0; i < kCanvasW * kCanvasH; ++i)
      if (canvas.data()[i] != ref[static_cast<size_t>(i)]) ++bad;
  }
  return bad + (what.empty() ? 0 : 1);
}

QuadJob jobOf(const Sheet& sheet, int rect, Vec2 origin, Vec2 ax, Vec2 ay) {
  QuadJob q;
  if (rect >= 0) {
    const auto& r = sheet.rects[static_cast<size_t>(rect)];
    q.image = &sheet.img;
    q.sx = r.x;
    q.sy = r.y;
    q.sw = r.w;
    q.sh = r.h;
  }
  q.origin = origin;
  q.ax = ax;
  q.ay = ay;
  q.seed = 0x9e3779b9u * static_cast<std::uint32_t>(rect + 2);
  return q;
}

TEST(CanvasFrozen, EdgeCasesMatchTheOldRasteriser) {
  const Sheet sheet;
  struct Case {
    const char* name;
    int rect;
    Vec2 origin, ax, ay;
    std::uint8_t a = 255, r = 255;
    float fade = 1.0f;
  };
  const float c30 = std::cos(0.5236f), s30 = std::sin(0.5236f);
  const Case cases[] = {
      {"upright 2 px a texel", 0, {10, 8}, {2, 0}, {0, 2}},
      {"upright 2.045 px a texel", 0, {10.3f, 8.6f}, {2.045f, 0}, {0, 2.045f}},
      {"clipped left", 0, {-9.5f, 8}, {2.045f, 0}, {0, 2.045f}},
      {"clipped right", 0, {60.2f, 8}, {2.045f, 0}, {0, 2.045f}},
      {"clipped top", 0, {10, -13.7f}, {2.045f, 0}, {0, 2.045f}},
      {"clipped bottom", 0, {10, 40.1f}, {2.045f, 0}, {0, 2.045f}},
      {"clipped all round", 6, {-30, -40}, {3.1f, 0}, {0, 3.3f}},
      {"mirrored", 0, {40.4f, 8}, {-2.045f, 0}, {0, 2.045f}},
      {"mirrored and clipped left", 0, {12.4f, 8}, {-2.045f, 0}, {0, 2.045f}},
      {"upside down", 2, {20, 40}, {2, 0}, {0, -2.5f}},
      {"quarter turn", 0, {40, 8}, {0, 2}, {-2, 0}},
      {"quarter turn back", 2, {8, 40}, {0, -2}, {2, 0}},
      {"turned 30 degrees", 0, {30, 4}, {2 * c30, 2 * s30}, {-2 * s30, 2 * c30}},
      {"turned, clipped", 3, {-6, 20}, {2 * c30, -2 * s30}, {2 * s30, 2 * c30}},
      {"turned see-through", 1, {30, 10}, {2 * c30, 2 * s30}, {-2 * s30, 2 * c30}},
      {"translucent tint", 0, {10, 8}, {2, 0}, {0, 2}, 120, 200},
      {"translucent tint, turned", 0, {30, 4}, {2 * c30, 2 * s30}, {-2 * s30, 2 * c30}, 90, 40},
      {"see-through texels", 1, {5, 5}, {3, 0}, {0, 3}},
      {"holes, clear rows", 2, {3, 30}, {2.5f, 0}, {0, 1.5f}},
      {"fading", 0, {10, 8}, {2, 0}, {0, 2}, 255, 255, 0.45f},
      {"fading, turned", 3, {30, 4}, {2 * c30, 2 * s30}, {-2 * s30, 2 * c30}, 255, 255, 0.6f},
      {"fading, tinted", 2, {5, 20}, {3, 0}, {0, 3}, 200, 90, 0.3f},
      {"fully faded", 0, {10, 8}, {2, 0}, {0, 2}, 255, 255, 0.0f},
      {"tiny", 0, {30.3f, 20.7f}, {0.1f, 0}, {0, 0.1f}},
      {"tiny dot", 4, {30.5f, 20.5f}, {0.4f, 0}, {0, 0.4f}},
      {"huge", 6, {-500, -300}, {40, 0}, {0, 37}},
      {"huge turned", 3, {-200, 30}, {30 * c30, -30 * s30}, {30 * s30, 30 * c30}},
      {"1 px a texel, sub-rectangle", 5, {7, 7}, {1, 0}, {0, 1}},
      {"plain square", -1, {5.5f, 6.5f}, {9, 0}, {0, 4}, 200, 30},
      {"off the canvas", 0, {200, 8}, {2, 0}, {0, 2}},
  };
  for (const Case& c : cases) {
    QuadJob q = jobOf(sheet, c.rect, c.origin, c.ax, c.ay);
    q.a = c.a;
    q.r = c.r;
    q.fade = c.fade;
    std::string what;
    EXPECT_EQ(mismatches(sheet, q, c.rect, what), 0) << c.name << " " << what;
  }
}

TEST(CanvasFrozen, RandomJobsMatchTheOldRasteriser) {
  const Sheet sheet;
  Random rnd(18);
  int bad = 0, worst = -1;
  for (int i = 0; i < 4000; ++i) {
    const int rect = rnd.range(0, 7) - (i % 29 == 0 ? 1 : 0) * 100;
    const int rc = rect < 0 ? -1 : rect % static_cast<int>(sheet.rects.size());
    const float scale = rnd.range(0, 9) == 0 ? rnd.range(8.0f, 30.0f) : rnd.range(0.2f, 4.0f);
    Vec2 ax(scale, 0.0f), ay(0.0f, scale * (rnd.range(0, 3) == 0 ? rnd.range(0.5f, 2.0f) : 1.0f));
    switch (rnd.range(0, 6)) {
      case 0: ax.x = -ax.x; break;                                                // mirrored
      case 1: ay.y = -ay.y; break;                                                // upside down
      case 2: std::swap(ax.x, ax.y), std::swap(ay.x, ay.y), ay.x = -ay.x; break;  // quarter turn
      case 3: {
        const float t = rnd.range(-3.2f, 3.2f), c = std::cos(t), s = std::sin(t);
        ax = Vec2(c * ax.x, s * ax.x);
        ay = Vec2(-s * ay.y, c * ay.y);
        break;
      }
      default:
        if (rnd.range(0, 2) == 0) {  // whole pixels a texel
          ax.x = std::round(ax.x) + 1.0f;
          ay.y = std::round(ay.y) + 1.0f;
        }
        break;
    }
    const Vec2 origin(rnd.range(-40.0f, 100.0f), rnd.range(-40.0f, 80.0f));
    QuadJob q = jobOf(sheet, rc, rnd.range(0, 4) == 0 ? glm::round(origin) : origin, ax, ay);
    if (rnd.range(0, 4) == 0) {
      q.r = static_cast<std::uint8_t>(rnd.range(0, 256));
      q.a = static_cast<std::uint8_t>(rnd.range(0, 256));
    }
    if (rnd.range(0, 5) == 0) q.fade = rnd.range(-0.1f, 1.0f);
    std::string what;
    const int m = mismatches(sheet, q, rc, what);
    if (m && worst < 0) worst = i;
    bad += m;
  }
  EXPECT_EQ(bad, 0) << "first bad case " << worst;
}

// A wall of tiles at whole-pixel places and a whole-number scale, as a tile layer draws them:
// the same pictures again and again at one phase (the rasteriser keeps their spread rows), some
// mirrored, some cut by the canvas edges, two scales in turn.
TEST(CanvasFrozen, RepeatedPicturesMatchTheOldRasteriser) {
  const Sheet sheet;
  std::vector<std::uint32_t> ref(static_cast<size_t>(kCanvasW * kCanvasH));
  paintBack(ref);
  Canvas canvas;
  canvas.resize(kCanvasW, kCanvasH);
  std::copy(ref.begin(), ref.end(), canvas.data());
  const int pictures[] = {0, 2, 3, 1, 5};
  for (int pass = 0; pass < 3; ++pass)
    for (int row = -1; row < 4; ++row)
      for (int col = -1; col < 5; ++col) {
        const int i = (row * 7 + col * 3 + pass) & 7;
        const int rect = pictures[i % 5];
        const float s = pass == 1 ? 2.0f : 3.0f;
        const bool flip = i >= 5;
        QuadJob q = jobOf(sheet, rect,
                          Vec2(static_cast<float>(col * 16 + (flip ? 48 : 0) - 5), static_cast<float>(row * 14 - 3)),
                          Vec2(flip ? -s : s, 0.0f), Vec2(0.0f, s));
        q.ink = sheet.inks[static_cast<size_t>(rect)].get();
        frozenDraw(ref.data(), kCanvasW, kCanvasH, q);
        canvas.draw(q);
      }
  int bad = 0;
  for (int i = 0; i < kCanvasW * kCanvasH; ++i)
    if (canvas.data()[i] != ref[static_cast<size_t>(i)]) ++bad;
  EXPECT_EQ(bad, 0);
}

}  // namespace
}  // namespace qb::test
