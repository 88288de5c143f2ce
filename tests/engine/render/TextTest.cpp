// The game's pixel font and text: every character of the game's texts has a glyph, measuring,
// world text placed and aligned in the world, and UI text on the screen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Assets.h"
#include "engine/render/Atlas.h"
#include "engine/render/Font.h"
#include "engine/render/WorldText.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace qb::test {
namespace {

class Text : public RenderScene {
 protected:
  void SetUp() override {
    assets::setRoots({QB_BUILD_ASSETS, QB_SOURCE_ASSETS});
    RenderScene::SetUp();
    RenderSettings s = RenderSettings::get();
    RenderSettings loaded;
    auto text = assets::readText("settings/render.json");
    ASSERT_TRUE(text);
    ASSERT_EQ(RenderSettings::parse(*text, "render.json", loaded), "");
    s.fontSheets = loaded.fontSheets;
    s.fontSpaceAdvance = loaded.fontSpaceAdvance;
    s.fontLetterSpacing = loaded.fontLetterSpacing;
    s.fontLineSpacing = loaded.fontLineSpacing;
    s.fontIcons = loaded.fontIcons;
    RenderSettings::set(s);
    Font::reload();
    ASSERT_TRUE(Font::game().loaded()) << "the compiled font atlas (atlases/font.json) is needed";
  }
  void TearDown() override {
    RenderScene::TearDown();
    Font::reload();
  }
  WorldText& text(const std::string& t, Vec3 pos, TextAlign align) {
    auto& go = world.createObject("Text");
    go.transform().setPosition(pos);
    auto& w = go.addComponent<WorldText>();
    w.text = t;
    w.align = align;
    w.size = 9.0f / 40.0f;  // one font pixel per screen pixel here
    return w;
  }
  // Columns [x0, x1) of the screen that hold any lit pixel in rows [y0, y1).
  static std::pair<int, int> inkColumns(const Shot& s, int y0, int y1) {
    int lo = s.w, hi = -1;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < s.w; ++x)
        if (s.at(x, y) != kBlack) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    return {lo, hi + 1};
  }
};

TEST_F(Text, TheFontHasEveryCharacterTheGameWrites) {
  const Font& f = Font::game();
  const char* texts[] = {"FPS: 60",
                         "Stage - 7",
                         "MAX",
                         "Congratulation !!",
                         "To be continute...",
                         "thank :) the video ad will start before the reward ",
                         "12.5 -3 +50 100% 1/3 (x2) don't? yes!, ok.",
                         "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789"};
  for (const char* t : texts)
    for (const char* c = t; *c; ++c)
      EXPECT_TRUE(f.has(static_cast<unsigned char>(*c))) << "'" << *c << "' in \"" << t << "\"";
  for (int c = 33; c < 127; ++c) EXPECT_NE(f.glyph(static_cast<unsigned char>(c)).frame, nullptr) << "code " << c;
}

TEST_F(Text, MeasuringFollowsTheGlyphsAndLines) {
  const Font& f = Font::game();
  // Empty text has no height either, not the height of one blank line.
  EXPECT_EQ(f.measure(""), Vec2(0.0f));
  EXPECT_EQ(f.measure("W").x, 5.0f);
  EXPECT_EQ(f.measure("i").x, 3.0f) << "narrow glyphs take less room";
  EXPECT_EQ(f.measure("WW").x, 11.0f) << "one pixel between glyphs";
  // Two letters of 5, a space of 3 and a gap of one pixel on each side of it make 15. There is no
  // gap after the last glyph.
  EXPECT_EQ(f.measure("W W").x, 5.0f + 1.0f + 3.0f + 1.0f + 5.0f);
  EXPECT_EQ(f.measure("W").y, 9.0f);
  EXPECT_EQ(f.measure("WWW\nW").x, 17.0f) << "the widest line";
  EXPECT_EQ(f.measure("W\nW").y, 9.0f * 2 + 2.0f);
  // The renderer's measure is the font's multiplied by the scale: 11 x 9 at scale 3 becomes 33 x
  // 27.
  EXPECT_EQ(render->measureText("WW", 3), Vec2(33.0f, 27.0f));
  // Characters the font lacks show as '?', a multi-byte character as a single one.
  EXPECT_EQ(f.measure("\xC3\xA9").x, f.measure("?").x);
}

TEST_F(Text, WorldTextIsPlacedAndAlignedAboutItsObject) {
  struct Case {
    TextAlign align;
    int x0, x1;
  };
  // World x = 0 is screen column 160. Left-aligned text starts there, right-aligned text ends
  // there, and centred text starts half a width earlier, rounded down: a width of 17 would run
  // from 152 to 169.
  const int w = static_cast<int>(Font::game().measure("MAX").x);
  for (const Case c : {Case{TextAlign::Left, 160, 160 + w}, Case{TextAlign::Center, 160 - w / 2, 160 - w / 2 + w},
                       Case{TextAlign::Right, 160 - w, 160}}) {
    auto& t = text("MAX", Vec3(0.0f), c.align);
    const Shot s = frame();
    const auto [lo, hi] = inkColumns(s, 0, s.h);
    EXPECT_EQ(lo, c.x0) << "align " << static_cast<int>(c.align);
    EXPECT_EQ(hi, c.x1) << "align " << static_cast<int>(c.align);
    // Nine rows centred on row 90 lie within 85 to 94, so the area above row 84 must stay black.
    EXPECT_GT(s.count(kWhite, 0, 85, 320, 95), 10) << "centred vertically on the object";
    EXPECT_EQ(s.count(kWhite, 0, 0, 320, 84), 0);
    remove(t);
  }
  auto& red = text("1", Vec3(0.0f), TextAlign::Center);
  red.color = Color(1.0f, 0.0f, 0.0f, 1.0f);
  const Shot s = frame();
  EXPECT_GT(s.count(kRed, 150, 80, 170, 100), 5) << "tinted";
  // White left anywhere would mean that part of the glyph had missed the tint.
  EXPECT_EQ(s.count(kWhite, 0, 0, 320, 180), 0);
}

// At a scale that is no whole number of screen pixels per font pixel, nearest sampling would drop
// some of a glyph's rows ("roll" reading "rnll"): world text is drawn at the nearest whole scale.
TEST_F(Text, WorldTextKeepsEveryRowOfItsGlyphsAtAnyScale) {
  const std::string line = "roll or jump";  // four times its width still fits the 320-pixel screen
  auto profile = [&](float fontPixels, float y) {
    auto& t = text(line, Vec3(0.0f, y, 0.0f), TextAlign::Center);
    t.size *= fontPixels;
    const Shot s = frame();
    std::vector<int> rows;  // inked pixels in each inked row, top to bottom
    for (int yy = 0; yy < s.h; ++yy) {
      int n = 0;
      for (int x = 0; x < s.w; ++x) n += s.at(x, yy) != kBlack;
      if (n) rows.push_back(n);
    }
    remove(t);
    return rows;
  };
  const std::vector<int> one = profile(1.0f, 0.0f);
  ASSERT_GE(one.size(), 7u);
  for (const float scale : {2.0f, 2.5f, 3.0f, 3.75f}) {
    SCOPED_TRACE(scale);
    const int k = static_cast<int>(std::lround(scale));
    const std::vector<int> rows = profile(scale, 0.013f);  // off the pixel grid, as a camera leaves it
    ASSERT_EQ(rows.size(), one.size() * static_cast<size_t>(k)) << "every row of the glyphs, each " << k << " tall";
    for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r], one[r / static_cast<size_t>(k)] * k) << "row " << r;
  }
}

// Touch prompts show the on-screen buttons inside the text: an icon takes its picture's width in
// the line and is drawn in its own colours (the text's tint would stain it), on screen and in the
// world alike; a name the font lacks, or a mark left open, takes no room.
TEST_F(Text, InlineIconsStandInTheLineInTheirOwnColours) {
  const Font& f = Font::game();
  const Font::Glyph* jump = f.icon("jump");
  ASSERT_NE(jump, nullptr);
  ASSERT_NE(jump->frame, nullptr);
  const int iw = jump->frame->w, ih = jump->frame->h;
  EXPECT_EQ(ih, f.lineHeight()) << "at the text's height";
  const std::string line = "W" + Font::iconText("jump") + "W";
  EXPECT_EQ(f.measure(line).x, static_cast<float>(5 + 1 + iw + 1 + 5));
  EXPECT_EQ(f.measure("W" + Font::iconText("nosuch") + "W").x, f.measure("WW").x);
  EXPECT_EQ(f.measure(std::string("W") + Font::kIconMark + "jump").x, f.measure("W").x);

  // The icon's texels, exactly, beside red letters: on the screen at 2 pixels per font pixel.
  const AtlasImage& img = jump->frame->atlas->image();
  auto iconMatches = [&](const Shot& s, int x0, int y0, int k) {
    int wrong = 0;
    for (int y = 0; y < ih * k; ++y)
      for (int x = 0; x < iw * k; ++x) {
        const std::uint32_t t = img.at(jump->frame->x + x / k, jump->frame->y + y / k);
        if ((t >> 24) == 255u && s.at(x0 + x, y0 + y) != t) ++wrong;
      }
    return wrong;
  };
  struct Ui : Subsystem {
    RenderSystem* r;
    std::string text;
    void gui() override { r->drawText(text, Vec2(100.0f, 20.0f), 2, Color(1.0f, 0.0f, 0.0f, 1.0f)); }
  } ui;
  ui.r = render.get();
  ui.text = line;
  world.addSubsystem(&ui);
  const Shot s = frame();
  world.removeSubsystem(&ui);
  EXPECT_EQ(iconMatches(s, 100 + 6 * 2, 20, 2), 0);
  EXPECT_GT(s.count(kRed, 100, 20, 110, 38), 10) << "the letters before it keep the tint";
  EXPECT_GT(s.count(kRed, 100 + (6 + iw + 1) * 2, 20, 100 + (6 + iw + 1 + 5) * 2, 38), 10) << "and after it";

  // In the world: one font pixel per screen pixel, left-aligned at the middle of the screen.
  auto& t = text(line, Vec3(0.0f), TextAlign::Left);
  t.color = Color(1.0f, 0.0f, 0.0f, 1.0f);
  const Shot w = frame();
  const auto [lo, hi] = inkColumns(w, 0, w.h);
  EXPECT_EQ(hi - lo, 5 + 1 + iw + 1 + 5);
  int top = w.h;
  for (int y = 0; y < w.h && top == w.h; ++y)
    for (int x = lo; x < hi; ++x)
      if (w.at(x, y) != kBlack) {
        top = y;
        break;
      }
  EXPECT_EQ(iconMatches(w, lo + 6, top, 1), 0);
  remove(t);
}

TEST_F(Text, UiTextLandsAtItsPositionAndScale) {
  const float width = render->drawText("Stage - 3", Vec2(10.0f, 20.0f), 2, Color(1.0f));
  EXPECT_EQ(width, render->measureText("Stage - 3", 2).x);
  // Drawn during the GUI pass of a frame.
  struct Ui : Subsystem {
    RenderSystem* r;
    float drawn = 0;
    void gui() override { drawn = r->drawText("FPS: 60", Vec2(300.0f, 4.0f), 2, Color(1.0f), TextAlign::Right); }
  } ui;
  ui.r = render.get();
  world.addSubsystem(&ui);
  const Shot s = frame();
  world.removeSubsystem(&ui);
  const auto [lo, hi] = inkColumns(s, 4, 4 + 18);
  EXPECT_EQ(hi, 300) << "right-aligned to its position";
  EXPECT_EQ(static_cast<float>(hi - lo), ui.drawn);
  EXPECT_EQ(s.count(kWhite, 0, 0, 320, 3), 0) << "nothing above its top";
  if (const char* keep = std::getenv("QB_SHOT_DIR")) {  // the whole font, large, for a look
    std::string err;
    auto big = RenderSystem::create(world, RenderOptions{true, 1120, 260, "font"}, &err);
    ASSERT_TRUE(big) << err;
    big->fillRect(ScreenRect{0, 0, 1120, 260}, Color(0.1f, 0.1f, 0.15f, 1.0f));
    big->drawText(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ\nabcdefghijklmnopqrstuvwxyz\n0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\n"
        "Congratulation !!  To be continute...\nthank :) the video ad will start before the reward",
        Vec2(6.0f, 6.0f), 3, Color(1.0f));
    big->saveScreenshot(std::string(keep) + "/qb-render-font.png");
  }
}

}  // namespace
}  // namespace qb::test
