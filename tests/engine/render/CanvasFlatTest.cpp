// Pictures drawn in one flat colour: the silhouette covers exactly the texels with ink, the
// outline exactly the ring of texels beside them (edge neighbours), inside and out, leaving every
// other pixel as it was, whatever the texels' own colours, and mirrored with the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Atlas.h"
#include "engine/render/Canvas.h"

namespace qb::test {
namespace {

// 2 x 2 texels, an L: the top right texel is clear, and one texel has colour but no alpha.
AtlasImage ell() {
  AtlasImage img;
  img.width = 3;  // a third column outside the source rectangle, opaque: it must not count
  img.height = 2;
  img.pixels = {0xFF102030u, 0x00FFFFFFu, 0xFFFFFFFFu,  //
                0xFF405060u, 0xFF708090u, 0xFFFFFFFFu};
  return img;
}

void paint(Canvas& c) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      c.data()[y * c.width() + x] = 0xFF000000u | static_cast<std::uint32_t>((x * 37 + y * 101) & 0xFFFFFF);
}

TEST(CanvasFlat, SilhouetteAndOutlineCoverExactlyTheirTexels) {
  const AtlasImage img = ell();
  constexpr int k = 3;  // pixels per texel
  constexpr std::uint32_t kFlat = 0xFFFFEE88u;
  struct Case {
    const char* name;
    Canvas::FlatShape shape;
    bool mirrored;
    std::vector<std::string> map;  // 'X' where the colour lands, texel by texel, left to right on screen
  } cases[] = {
      {"silhouette", Canvas::FlatShape::Silhouette, false, {"X.", "XX"}},
      {"silhouette mirrored", Canvas::FlatShape::Silhouette, true, {".X", "XX"}},
      {"outline", Canvas::FlatShape::Outline, false, {".X..", "X.X.", "X..X", ".XX."}},
      {"outline mirrored", Canvas::FlatShape::Outline, true, {"..X.", ".X.X", "X..X", ".XX."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas, before;
    canvas.resize(24, 20);
    paint(canvas);
    before = canvas;
    QuadJob q;
    q.image = &img;
    q.sw = 2;
    q.sh = 2;
    q.origin = c.mirrored ? Vec2(12.0f + 2 * k, 6.0f) : Vec2(12.0f, 6.0f);
    q.ax = Vec2(c.mirrored ? -k : k, 0.0f);
    q.ay = Vec2(0.0f, k);
    q.a = 0;  // the sprite's own opacity plays no part
    ASSERT_TRUE(canvas.drawFlat(q, kFlat, c.shape));
    const int grow = c.shape == Canvas::FlatShape::Outline ? 1 : 0;
    const int left = 12 - grow * k, top = 6 - grow * k;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x) {
        const int tx = (x - left) / k, ty = (y - top) / k;
        const bool inMap =
            x >= left && y >= top && ty < static_cast<int>(c.map.size()) && tx < static_cast<int>(c.map[0].size());
        const bool flat = inMap && c.map[static_cast<size_t>(ty)][static_cast<size_t>(tx)] == 'X';
        EXPECT_EQ(canvas.at(x, y), flat ? kFlat : before.at(x, y)) << x << "," << y;
      }
  }
}

TEST(CanvasFlat, AlphaBlendsOverWhatIsThere) {
  const AtlasImage img = ell();
  Canvas canvas;
  canvas.resize(8, 8);
  canvas.fill(0xFF000000u);
  QuadJob q;
  q.image = &img;
  q.sw = 2;
  q.sh = 2;
  q.origin = Vec2(2.0f, 2.0f);
  EXPECT_TRUE(canvas.drawFlat(q, 0x80FF0000u, Canvas::FlatShape::Silhouette));
  EXPECT_EQ(canvas.at(2, 2), 0xFF800000u) << "half red over black";
  EXPECT_EQ(canvas.at(3, 2), 0xFF000000u) << "the clear texel";
  q.origin = Vec2(-50.0f, -50.0f);
  EXPECT_FALSE(canvas.drawFlat(q, 0xFFFFFFFFu, Canvas::FlatShape::Outline)) << "off the canvas";
}

}  // namespace
}  // namespace qb::test
