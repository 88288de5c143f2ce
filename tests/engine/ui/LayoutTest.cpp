// Canvas layout: anchored widgets stay inside the safe area on phone and tablet shapes, at a
// whole-number scale on whole pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "tests/engine/ui/UiFixture.h"

namespace qb {
namespace {

using test::UiFixture;

bool inside(const ScreenRect& r, const ScreenRect& area) {
  return r.x >= area.x && r.y >= area.y && r.x + r.w <= area.x + area.w && r.y + r.h <= area.y + area.h;
}

TEST_F(UiFixture, AnchoredWidgetsStayInsideTheSafeArea) {
  struct Screen {
    const char* name;
    Vec2 size;
    ScreenRect safe;
    int scale;
  };
  const Screen screens[] = {
      {"16:9 phone", {1920, 1080}, {0, 0, 1920, 1080}, 5},
      {"20:9 phone with a notch and rounded corners", {2400, 1080}, {96, 0, 2208, 1040}, 5},
      {"4:3 tablet", {2048, 1536}, {0, 40, 2048, 1496}, 6},
      {"small 19.5:9 phone", {1170, 540}, {44, 0, 1082, 519}, 2},
      // Too short for the margin at 2: the margin gives way, so buttons stay thumb-sized.
      {"667x375 phone", {667, 375}, {0, 0, 667, 375}, 2},
      {"740x360 phone", {740, 360}, {0, 0, 740, 360}, 2},
      {"568x320 phone, too short for 2 at all", {568, 320}, {0, 0, 568, 320}, 1},
  };
  const char* anchors[] = {"topLeft", "top",        "topRight", "left",       "center",
                           "right",   "bottomLeft", "bottom",   "bottomRight"};
  std::vector<UiImage*> imgs;
  for (const char* a : anchors) {
    UiImage& img = widget<UiImage>(a, a, Vec2(0.0f), Vec2(24, 16));
    UiAnchor an;
    UiAnchor::fromName(a, an);
    // Offsets point inward from each edge, as a HUD layout does.
    img.offset = Vec2(an.point.x == 0   ? 2.0f
                      : an.point.x == 1 ? -2.0f
                                        : 0.0f,
                      an.point.y == 0   ? 2.0f
                      : an.point.y == 1 ? -2.0f
                                        : 0.0f);
    imgs.push_back(&img);
  }
  UiCanvas& canvas = *hud->getComponent<UiCanvas>();

  for (const Screen& s : screens) {
    SCOPED_TRACE(s.name);
    fake->size = s.size;
    fake->safe = s.safe;
    ui.layout();
    EXPECT_EQ(canvas.scale(), s.scale);
    EXPECT_TRUE(inside(canvas.contentRect(), s.safe));
    for (UiImage* img : imgs) {
      const ScreenRect& r = img->rect();
      EXPECT_TRUE(inside(r, s.safe)) << img->gameObject().name() << " at " << r.x << "," << r.y;
      EXPECT_EQ(r.w, 24.0f * static_cast<float>(s.scale));
      EXPECT_EQ(r.h, 16.0f * static_cast<float>(s.scale));
      EXPECT_EQ(r.x, std::floor(r.x));
      EXPECT_EQ(r.y, std::floor(r.y));
    }
    // The corners hug the content's corners at their offsets: the layout uses the full width.
    const ScreenRect& c = canvas.contentRect();
    const ScreenRect& br = imgs[8]->rect();
    EXPECT_EQ(br.x + br.w, c.x + c.w - 2.0f * static_cast<float>(s.scale));
    EXPECT_EQ(br.y + br.h, c.y + c.h - 2.0f * static_cast<float>(s.scale));
  }
}

TEST_F(UiFixture, ChildrenMeasureFromTheirParentWidget) {
  UiImage& panel = widget<UiImage>("Panel", "center", {0, 0}, {100, 60});
  UiText& label = widget<UiText>("Label", "topRight", {-4, 4}, {30, 10}, &panel.gameObject());
  UiImage& backdrop = widget<UiImage>("Backdrop", "stretch", {0, 0}, {0, 0});
  backdrop.ignoreSafeArea = true;
  fake->size = {1920, 1080};
  fake->safe = {100, 0, 1720, 1080};
  ui.layout();
  const float s = static_cast<float>(panel.scale());
  EXPECT_EQ(label.rect().x + label.rect().w, panel.rect().x + panel.rect().w - 4 * s);
  EXPECT_EQ(label.rect().y, panel.rect().y + 4 * s);
  EXPECT_EQ(backdrop.rect().x, 0.0f);  // a full-screen backdrop ignores the notch
  EXPECT_EQ(backdrop.rect().w, 1920.0f);

  // Moving the panel's object slides it and what it holds (y up), as a sequence would.
  const ScreenRect before = panel.rect(), labelBefore = label.rect();
  panel.transform().setLocalPosition(Vec3(5.0f, 3.0f, 0.0f));
  ui.layout();
  EXPECT_EQ(panel.rect().x, before.x + 5 * s);
  EXPECT_EQ(panel.rect().y, before.y - 3 * s);
  EXPECT_EQ(label.rect().x, labelBefore.x + 5 * s);
}

}  // namespace
}  // namespace qb
