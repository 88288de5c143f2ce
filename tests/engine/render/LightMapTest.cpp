// The light map's composition against a frozen copy of the straightforward one it replaced
// (every block converted per pixel, every pixel of the area composed and cleared): the same
// lights over the same scene and layer must leave the same pixels in both canvases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/render/Canvas.h"
#include "engine/render/LightMap.h"
#include "tests/engine/render/oracles/LightMapReference.h"

namespace qb::test {
namespace {

// ---- cases ----
struct PointLight {
  Vec2 centre;
  float inner, radius;
  Vec3 rgb;
};

struct Case {
  int w, h, cell;
  Vec3 ambient;
  std::vector<PointLight> lights;
  PixelRect area;
  bool fillFirst;  // the layer is lit in place over a plain background
};

// Portable draws (no std distributions: their output differs between libraries).
struct Draw {
  std::mt19937 rng;
  explicit Draw(std::uint32_t seed) : rng(seed) {}
  // The upper end is included, so upTo(3) == 0 holds for about one draw in four. For n of 0 or
  // less no number is drawn.
  int upTo(int n) { return n <= 0 ? 0 : static_cast<int>(rng() % static_cast<std::uint32_t>(n + 1)); }
  // The remainder runs from 0 to 100000, so both ends of the range can occur.
  float in(float a, float b) { return a + (b - a) * static_cast<float>(rng() % 100001u) / 100000.0f; }
  std::uint32_t bits() { return static_cast<std::uint32_t>(rng()); }
};

// A layer as sprites leave it: clear stretches of any length (so whole chunks and partial ones),
// opaque, translucent (premultiplied) and colour-without-alpha pixels.
void paintLayer(Canvas& c, Draw& d) {
  std::uint32_t* px = c.data();
  const int n = c.width() * c.height();
  for (int i = 0; i < n;) {
    const int run = 1 + d.upTo(d.upTo(3) == 0 ? 70 : 6);
    const int kind = d.upTo(4);
    for (int k = 0; k < run && i < n; ++k, ++i) {
      const std::uint32_t a = d.bits() & 255u;
      const std::uint32_t r = a ? d.bits() % (a + 1u) : 0u, g = a ? d.bits() % (a + 1u) : 0u,
                          b = a ? d.bits() % (a + 1u) : 0u;
      switch (kind) {
        case 0:
        case 1: px[i] = 0u; break;
        case 2: px[i] = 0xFF000000u | (d.bits() & 0xFFFFFFu); break;
        case 3: px[i] = (a << 24) | (r << 16) | (g << 8) | b; break;
        default: px[i] = d.bits() & 0x00FFFFFFu; break;
      }
    }
  }
}

void paintScene(Canvas& c, Draw& d) {
  for (int i = 0; i < c.width() * c.height(); ++i) c.data()[i] = 0xFF000000u | (d.bits() & 0xFFFFFFu);
}

Case randomCase(Draw& d) {
  Case c;
  c.w = 1 + d.upTo(70);
  c.h = 1 + d.upTo(40);
  const int cells[] = {1, 2, 3, 4, 8};
  c.cell = cells[d.upTo(4)];
  c.ambient = d.upTo(3) == 0
                  ? Vec3(1.0f)
                  : Vec3(d.in(-0.5f, 2.5f), d.in(0.0f, 1.0f), d.in(0.0f, 300.0f) * (d.upTo(5) == 0 ? 1.0f : 0.004f));
  const int lights = d.upTo(3) == 0 ? 0 : d.upTo(6);
  for (int i = 0; i < lights; ++i) {
    const float radius = d.upTo(8) == 0 ? 0.0f : d.in(0.5f, 60.0f);
    const float inner = d.in(0.0f, radius * 1.2f);
    const float bright = d.upTo(4) == 0 ? 40.0f : 1.5f;
    c.lights.push_back(
        {Vec2(d.in(-40.0f, static_cast<float>(c.w) + 40.0f), d.in(-40.0f, static_cast<float>(c.h) + 40.0f)), inner,
         radius, Vec3(d.in(-0.3f, bright), d.in(0.0f, bright), d.in(0.0f, bright))});
  }
  if (d.upTo(3) == 0) {
    c.area = PixelRect{-5, -5, c.w + 5, c.h + 5};
  } else {
    const int x0 = d.upTo(c.w + 4) - 4, y0 = d.upTo(c.h + 4) - 4;
    c.area = PixelRect{x0, y0, x0 + d.upTo(c.w + 6), y0 + d.upTo(c.h + 6)};
  }
  c.fillFirst = d.upTo(1) == 1;
  return c;
}

// Differences between the frozen and the new map on one case: composed scene and cleared layer
// pixels, and the light read back per block.
int mismatches(const Case& c, std::uint32_t seed) {
  Draw d(seed);
  Canvas scene0, layer0;
  scene0.resize(c.w, c.h);
  layer0.resize(c.w, c.h);
  paintScene(scene0, d);
  paintLayer(layer0, d);
  const std::uint32_t background = 0xFF000000u | (d.bits() & 0xFFFFFFu);
  // Both maps begin with identical copies, so a difference can come from the composition alone.
  Canvas sceneOld = scene0, layerOld = layer0, sceneNew = scene0, layerNew = layer0;

  FrozenLightMap frozen;
  LightMap map;
  frozen.reset(c.w, c.h, c.cell, c.ambient);
  map.reset(c.w, c.h, c.cell, c.ambient);
  for (const PointLight& l : c.lights) {
    frozen.addPoint(l.centre, l.inner, l.radius, l.rgb);
    map.addPoint(l.centre, l.inner, l.radius, l.rgb);
  }
  if (c.fillFirst) {
    // The frozen map has no call for a background, so its scene is filled first and composed as
    // usual. That sets the expected result for pixels outside the area as well: they must be plain
    // background in the new map's layer.
    sceneOld.fill(background);
    frozen.composeOver(sceneOld, layerOld, c.area);
    map.composeOverBackground(layerNew, background, c.area);  // the layer is its own scene
    // The new map left its result in the layer, so that is what gets compared with the old scene.
    // The cleared-layer check has no meaning here, and copying the old layer makes it pass.
    sceneNew = layerNew;
    layerNew = layerOld;  // nothing is left to clear
  } else {
    frozen.composeOver(sceneOld, layerOld, c.area);
    map.composeOver(sceneNew, layerNew, c.area);
  }
  int differ = 0;
  for (int i = 0; i < c.w * c.h; ++i) {
    differ += sceneOld.data()[i] != sceneNew.data()[i];
    differ += layerOld.data()[i] != layerNew.data()[i];
  }
  // Must round up in the same way as reset(), or cells would be skipped or read out of range.
  const int cw = (c.w + c.cell - 1) / c.cell, ch = (c.h + c.cell - 1) / c.cell;
  for (int cy = 0; cy < ch; ++cy)
    for (int cx = 0; cx < cw; ++cx) {
      const Vec3 a = frozen.at(cx, cy), b = map.at(cx, cy);
      // Compares bytes rather than values, so the sums must agree to the last bit.
      differ += std::memcmp(&a, &b, sizeof a) != 0;
    }
  return differ;
}

TEST(LightMapComposition, MatchesTheFrozenMapPixelForPixel) {
  const Vec3 dim(0.4f, 0.5f, 0.6f);
  const PixelRect all{0, 0, 1000, 1000};
  const std::vector<Case> table = {
      {64, 40, 1, dim, {}, all, false},
      {33, 17, 3, dim, {}, all, true},
      {37, 23, 2, Vec3(1.0f), {{Vec2(0.0f, 0.0f), 2.0f, 9.0f, Vec3(1.0f, 0.5f, 0.2f)}}, all, false},
      {37, 23, 4, dim, {{Vec2(36.5f, 22.5f), 0.0f, 12.0f, Vec3(2.0f)}}, {3, 2, 35, 21}, true},
      {41,
       19,
       3,
       dim,
       {{Vec2(-8.0f, 10.0f), 1.0f, 11.0f, Vec3(1.0f)}, {Vec2(49.0f, 10.0f), 1.0f, 11.0f, Vec3(1.0f)}},
       all,
       false},
      {41,
       19,
       3,
       dim,
       {{Vec2(-30.0f, -30.0f), 1.0f, 5.0f, Vec3(1.0f)}, {Vec2(20.0f, 60.0f), 1.0f, 5.0f, Vec3(1.0f)}},
       all,
       true},
      {50,
       30,
       1,
       Vec3(0.2f),
       {{Vec2(10.0f, 15.0f), 3.0f, 8.0f, Vec3(30.0f)}, {Vec2(40.0f, 15.0f), 3.0f, 8.0f, Vec3(30.0f)}},
       all,
       false},
      {50, 30, 2, Vec3(250.0f), {{Vec2(25.0f, 15.0f), 30.0f, 40.0f, Vec3(-300.0f)}}, {10, 5, 10, 25}, true},
      {17, 13, 4, dim, {{Vec2(8.0f, 6.0f), 0.0f, 3.0f, Vec3(1.0f)}}, {-3, -3, 0, 13}, false},
      {17, 13, 4, dim, {{Vec2(8.0f, 6.0f), 0.0f, 3.0f, Vec3(1.0f)}}, {5, 40, 9, 50}, true},
      {70, 30, 3, Vec3(1.0f), {}, all, true},  // a light of exactly 1: opaque pixels stay as they are
      {70, 30, 3, Vec3(1.0f), {}, {1, 0, 70, 29}, false},
      {70, 30, 1, Vec3(1.0f), {{Vec2(35.0f, 15.0f), 2.0f, 6.0f, Vec3(0.5f)}}, {2, 1, 69, 29}, true},
      {70, 30, 2, Vec3(1.0f, 1.0f, 1.01f), {}, all, true},  // one channel just above 1
  };
  for (size_t i = 0; i < table.size(); ++i)
    EXPECT_EQ(mismatches(table[i], 1000u + static_cast<std::uint32_t>(i)), 0) << "table case " << i;
  Draw d(18);
  for (std::uint32_t seed = 0; seed < 400; ++seed) {
    const Case c = randomCase(d);
    ASSERT_EQ(mismatches(c, seed), 0) << "random case " << seed << ": " << c.w << "x" << c.h << " cell " << c.cell
                                      << ", " << c.lights.size() << " lights, area " << c.area.x0 << "," << c.area.y0
                                      << " to " << c.area.x1 << "," << c.area.y1
                                      << (c.fillFirst ? ", background filled" : "");
  }
}

}  // namespace
}  // namespace qb::test
