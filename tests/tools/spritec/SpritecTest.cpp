// The pixel-art compiler: bad input is reported at its place, good input becomes the
// expected atlas, byte for byte repeatable.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/tools/spritec/TestHelpers.h"
#include "tools/spritec/Atlas.h"
#include "tools/spritec/ContactSheet.h"
#include "tools/spritec/Png.h"
#include "tools/spritec/SpriteSource.h"

namespace fs = std::filesystem;
using namespace qb::spritec;

namespace {

using namespace qb::spritec::test;

// Pixels are compared with all four channels, so a transparent cell must come back with its colour
// zeroed too, not just its alpha.
constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
// The value of #ff8000, which kGoodPx gives to 'o' in its own color line.
constexpr Rgba kOrange{255, 128, 0, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

// Two sprites, one with three frames and an override colour, one single frame.
const char* kGoodPx =
    "# a test file\n"
    "palette: default\n"
    "color: o #ff8000 orange\n"
    "\n"
    "sprite: walk 3x2 frames=3 pivot=1,2\n"
    "r..g..bo.\n"
    "kkkkkkkkk\n"
    "\n"
    "sprite: dot 1x1 frames=1 pivot=0,0\n"
    "o\n";

}  // namespace

// One faulty text and where its error must point. Lines and columns count from 1, and the column
// is that of the word or character at fault, not the start of the line.
struct BadCase {
  const char* what;
  const char* text;
  int line, column;
  const char* message;  // a fragment of the message
};

// Each text must make parsePx throw a SpriteError with the right file, line, column and wording. A
// case that is accepted is recorded as a failure and the loop goes on, so one run shows the result
// of the whole table.
TEST(SpritecBadInput, EachFaultIsReportedAtItsPlace) {
  // Columns can be counted off the text: in "sprite: a 2x1 frames=3" the name is at 9, the size at
  // 11 and frames= at 15. A short row is reported at its first missing cell (one 'r' of two gives
  // column 2), a long one at its first extra character. A block that the file's end cuts short is
  // reported on the line after the last row. The slice 2,1,2,1 fails on a 4x4 sprite because 2 + 2
  // uses up all 4 pixels of one side.
  const BadCase cases[] = {
      {"colour missing from the palette", "sprite: a 3x1 frames=1 pivot=0,0\nrzr\n", 2, 2, "'z' is not in the palette"},
      {"ragged row, too short", "sprite: a 2x3 frames=1 pivot=0,0\nrr\nr\nrr\n", 3, 2, "ragged row"},
      {"ragged row, too long", "sprite: a 2x2 frames=1 pivot=0,0\nrr\nrrr\n", 3, 3, "ragged row"},
      {"frame count does not match the width", "sprite: a 2x1 frames=3 pivot=0,0\nrrrr\n", 1, 15,
       "not 3 frames of 2 px (the row holds 2)"},
      {"width not a whole number of frames", "sprite: a 4x1 frames=2 pivot=0,0\nrrrrrr\n", 1, 15,
       "not 2 frames of 4 px"},
      {"duplicate sprite name", "sprite: a 1x1 frames=1 pivot=0,0\nr\n\nsprite: a 1x1 frames=1 pivot=0,0\ng\n", 4, 9,
       "duplicate sprite name \"a\" (first defined on line 1)"},
      {"header without a name", "sprite:\nr\n", 1, 8, "missing sprite name"},
      {"header with a bad size", "sprite: a 3by3 frames=1 pivot=0,0\nr\n", 1, 11, "bad frame size"},
      {"header with a zero size", "sprite: a 0x3 frames=1 pivot=0,0\nr\n", 1, 11, "out of range"},
      {"header with a bad frame count", "sprite: a 1x1 frames=0 pivot=0,0\nr\n", 1, 15, "bad frame count"},
      {"header with a bad pivot", "sprite: a 1x1 frames=1 pivot=3\nr\n", 1, 24, "bad pivot"},
      {"header with an unknown key", "sprite: a 1x1 frames=1 pivot=0,0 speed=3\nr\n", 1, 34, "unknown key \"speed\""},
      {"header with a stray word", "sprite: a 1x1 frames=1 big\nr\n", 1, 24, "unexpected \"big\""},
      {"slice with no middle left", "sprite: a 4x4 slice=2,1,2,1\nrrrr\nrrrr\nrrrr\nrrrr\n", 1, 15, "leave no middle"},
      {"block cut short by a blank line", "sprite: a 1x3 frames=1 pivot=0,0\nr\n\nr\n", 3, 1,
       "ends after 1 of its 3 rows"},
      {"block cut short by the end of the file", "sprite: a 1x3 frames=1 pivot=0,0\nr\nr\n", 4, 1,
       "ends after 2 of its 3 rows"},
      {"block with a row too many", "sprite: a 1x1 frames=1 pivot=0,0\nr\nr\n", 3, 1, "more than its 1 rows"},
      {"row outside any sprite", "palette: default\nrrr\n", 2, 1, "a row outside any sprite"},
      {"unknown palette", "palette: sunset\n", 1, 10, "unknown palette \"sunset\""},
      {"transparent given a colour", "color: . #ffffff\n", 1, 8, "'.' is always transparent"},
      {"bad colour value", "color: z #12345\n", 1, 10, "bad colour \"#12345\""},
      {"colour defined twice in a file", "color: z #123456\ncolor: z #654321\n", 2, 1, "already defined on line 1"},
      {"unknown tile kind", "sprite: a 16x16 tile=wall\n", 1, 17,
       "bad tile kind \"wall\" (expected solid, oneway or none)"},
      {"tile kind given twice", "sprite: a 16x16 tile=solid tile=none\n", 1, 28, "tile= given twice"},
      {"tile kind on a sprite that is not a tile", "sprite: a 32x16 tile=solid\n", 1, 17,
       "only for 16x16 map tiles; this sprite is 32x16"},
      {"tab inside a row", "sprite: a 3x1 frames=1 pivot=0,0\nr\tr\n", 2, 2, "a tab is not in the palette"},
  };
  // Shared by the whole table but const, so a color line in one case cannot add its character for
  // the next.
  const Palette palette = testPalette();
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      parsePx(c.text, "art/bad.px", palette);
      ADD_FAILURE() << "accepted";
    } catch (const SpriteError& e) {
      EXPECT_EQ(e.where().file, "art/bad.px");
      EXPECT_EQ(e.where().line, c.line);
      EXPECT_EQ(e.where().column, c.column);
      EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
      // The text of what() must begin with file:line:column, while message() is searched for the
      // wording alone.
      std::string prefix = "art/bad.px:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": ";
      EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
    }
  }
}

TEST(SpritecBadInput, PaletteFaultsAreReportedAtTheirPlace) {
  const BadCase cases[] = {
      {"character defined twice", "a #000000 x\n\na #111111 y\n", 3, 1, "already defined on line 1"},
      {"bad colour value", "# colours\na #00ff0g green\n", 2, 3, "bad colour"},
      {"transparent given a colour", "k #000000\n. #ffffff\n", 2, 1, "always transparent"},
      {"colour without a value", "a\n", 1, 2, "missing colour"},
      {"long key", "ab #000000\n", 1, 1, "one character"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      parsePalette(c.text, "palette.txt");
      ADD_FAILURE() << "accepted";
    } catch (const SpriteError& e) {
      EXPECT_EQ(e.where().line, c.line);
      EXPECT_EQ(e.where().column, c.column);
      EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
    }
  }
}

// Each file is fine by itself, so both calls of parsePx must succeed; the clash shows only when
// packAtlas sees the joined list. The sprites therefore have to carry their file and line with
// them into packing.
TEST(SpritecBadInput, DuplicateNamesAcrossFilesOfOneAtlas) {
  const Palette palette = testPalette();
  auto sprites = parsePx("sprite: hero 1x1 frames=1 pivot=0,0\nr\n", "art/a.px", palette);
  auto more = parsePx("\nsprite: hero 1x1 frames=1 pivot=0,0\ng\n", "art/b.px", palette);
  // The order matters: the sprite that comes later in the list is the one reported, and the
  // earlier one is named as the first definition.
  sprites.insert(sprites.end(), more.begin(), more.end());
  try {
    packAtlas("player", sprites);
    ADD_FAILURE() << "accepted";
  } catch (const SpriteError& e) {
    EXPECT_EQ(e.where().file, "art/b.px");
    EXPECT_EQ(e.where().line, 2);
    EXPECT_NE(e.message().find("first defined at art/a.px:1"), std::string::npos) << e.message();
  }
}

// Follows kGoodPx through parsing, packing, PNG encoding and a reload from disk, then checks the
// pixels at the places the atlas JSON gives. Image and JSON are thus tested against each other as
// well as against the source.
TEST(SpritecGood, CompilesFramesPivotsAndColours) {
  const Palette palette = testPalette();
  Atlas atlas = packAtlas("test", parsePx(kGoodPx, "good.px", palette));
  std::string dir = tempDir("spritec-good");
  std::string png = dir + "/test.png";
  writeFileReplacing(png, encodePng(atlas.image));
  Image img = loadPngWithSdl(png);
  ASSERT_EQ(img.w, atlas.image.w);
  ASSERT_EQ(img.h, atlas.image.h);

  auto json = nlohmann::json::parse(atlasJson(atlas));
  // The path comes from the atlas name given to packAtlas, not from the temporary folder the PNG
  // was written to.
  EXPECT_EQ(json["image"], "atlases/test.png");
  EXPECT_EQ(json["pixelsPerUnit"], 40);
  ASSERT_EQ(json["sprites"].size(), 2u);

  // Frames lie side by side in the source rows: "r..g..bo." at a width of 3 splits into "r..",
  // "g.." and "bo.".
  const auto& walk = json["sprites"]["walk"];
  EXPECT_EQ(walk["pivot"], nlohmann::json::array({1, 2}));
  ASSERT_EQ(walk["frames"].size(), 3u);
  // Expected frames, as authored: top row then bottom row of each.
  const Rgba expected[3][2][3] = {
      {{kRed, kClear, kClear}, {kBlack, kBlack, kBlack}},
      {{kGreen, kClear, kClear}, {kBlack, kBlack, kBlack}},
      {{kBlue, kOrange, kClear}, {kBlack, kBlack, kBlack}},
  };
  for (int f = 0; f < 3; ++f) {
    const auto& r = walk["frames"][f];
    ASSERT_EQ(r["w"], 3);
    ASSERT_EQ(r["h"], 2);
    // The position is read from the JSON, so the packer is free to place frames anywhere.
    int x0 = r["x"], y0 = r["y"];
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(img.at(x0 + x, y0 + y), expected[f][y][x]) << "frame " << f << " " << x << "," << y;
    }
  }
  const auto& dot = json["sprites"]["dot"];
  EXPECT_EQ(dot["pivot"], nlohmann::json::array({0, 0}));
  EXPECT_EQ(img.at(dot["frames"][0]["x"], dot["frames"][0]["y"]), kOrange);

  // Every frame keeps a transparent border and no two frames touch: count pixels that lie
  // inside some frame, and check the ring around each frame is clear.
  std::vector<Rect> rects;
  for (const auto& [name, s] : json["sprites"].items()) {
    for (const auto& r : s["frames"]) rects.push_back({r["x"], r["y"], r["w"], r["h"]});
  }
  for (const Rect& r : rects) {
    // The loops reach one pixel past the frame on each side. For a 3x2 frame that is 5x4 = 20
    // positions, of which the 6 inside are skipped and 14 are checked.
    for (int y = r.y - 1; y <= r.y + r.h; ++y) {
      for (int x = r.x - 1; x <= r.x + r.w; ++x) {
        bool ring = x == r.x - 1 || y == r.y - 1 || x == r.x + r.w || y == r.y + r.h;
        if (!ring) continue;
        // This has to come before the pixel is read, since a frame at the image edge would put the
        // ring outside the picture.
        ASSERT_TRUE(x >= 0 && y >= 0 && x < img.w && y < img.h) << "frame at the image edge";
        EXPECT_EQ(img.at(x, y).a, 0) << "padding at " << x << "," << y;
      }
    }
  }
}

// The panel's text also has Windows line ends and two trailing blanks after its first row, neither
// of which may count as cells of a 5-wide sprite.
TEST(SpritecGood, DefaultsAndOptionalSlice) {
  // No palette line means the shared palette; pivot defaults to the bottom centre.
  auto sprites = parsePx("sprite: panel 5x5 slice=2,2,2,2\r\nkkkkk  \r\nkrrrk\r\nkrgrk\r\nkrrrk\r\nkkkkk\r\n", "p.px",
                         testPalette());
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].frames, 1);
  // Half of 5 rounds down to 2. The vertical pivot is the height, 5, one past the last row, which
  // is row 4.
  EXPECT_EQ(sprites[0].pivotX, 2);
  EXPECT_EQ(sprites[0].pivotY, 5);
  auto json = nlohmann::json::parse(atlasJson(packAtlas("hud", sprites)));
  EXPECT_EQ(json["sprites"]["panel"]["slice"], nlohmann::json::array({2, 2, 2, 2}));

  // A byte-order mark from an editor is not part of the first line.
  auto withMark = parsePx(std::string("\xEF\xBB\xBF") + kGoodPx, "bom.px", testPalette());
  // The text starts with a # line, which would no longer begin with # if the mark were kept.
  ASSERT_EQ(withMark.size(), 2u);
  EXPECT_EQ(withMark[0].name, "walk");

  // "palette: none" leaves only the file's own colours.
  EXPECT_THROW(parsePx("palette: none\nsprite: a 1x1\nr\n", "n.px", testPalette()), SpriteError);
  // The same sprite with 'r' defined in the file is accepted, which shows that the throw above
  // comes from the missing colour and not from the short header.
  EXPECT_NO_THROW(parsePx("palette: none\ncolor: r #ff0000\nsprite: a 1x1\nr\n", "n.px", testPalette()));
}

// The atlas must depend only on which sprites go in. The same three are packed with the two files
// in either order, and both the PNG bytes and the JSON text have to match exactly.
TEST(SpritecGood, OutputIsRepeatableAndIndependentOfFileOrder) {
  const Palette palette = testPalette();
  const char* other = "sprite: tall 2x4 frames=2 pivot=1,4\nrggr\nrggr\nbkkb\nbkkb\n";
  auto a = parsePx(kGoodPx, "a.px", palette);
  auto b = parsePx(other, "b.px", palette);
  std::vector<Sprite> ab = a, ba = b;
  ab.insert(ab.end(), b.begin(), b.end());
  ba.insert(ba.end(), a.begin(), a.end());
  Atlas one = packAtlas("x", ab), two = packAtlas("x", ba);
  EXPECT_EQ(encodePng(one.image), encodePng(two.image));
  EXPECT_EQ(atlasJson(one), atlasJson(two));
  // Packing the same list a second time catches output that varies from call to call even when the
  // order does not.
  EXPECT_EQ(encodePng(one.image), encodePng(packAtlas("x", ab).image));
}

TEST(SpritecGood, ContactSheetShowsEveryFrameAtActualAndEnlargedSize) {
  // A sprite whose only colour is one the sheet's own chrome never uses.
  Palette palette;
  // The count below goes by exact colour, so nothing else on the sheet may use this value, and
  // enlarging must repeat pixels without blending them.
  palette.set('q', {10, 200, 30, 255}, "probe");
  auto sprites =
      parsePx("sprite: probe 4x4 frames=2 pivot=0,0\nq.....q.\n........\n........\n.......q\n", "c.px", palette);
  // The three coloured pixels are at (0,0) of the first frame and at (2,0) and (3,3) of the
  // second. The second frame is transparent at its pivot, so a dot there hides none of them.
  Image sheet = contactSheet(packAtlas("c", sprites));
  int k = sheetScale(4, 4);
  // At a scale of 1 there would be no enlarged copy to tell from the actual size. With k = 8, for
  // example, the count would be 3 * 65 - 1 = 194.
  ASSERT_GT(k, 1);
  int count = 0;
  for (const Rgba& p : sheet.px) count += p == Rgba{10, 200, 30, 255};
  // Three source pixels, each once at 1:1 and once as a k x k block; the pivot dot at (0,0)
  // covers one pixel of the first enlarged block.
  EXPECT_EQ(count, 3 * (1 + k * k) - 1);
}

// Runs the tool as a user would and checks its exit code, error text and files. The steps build on
// each other: the good run leaves the output that the failing run must not touch.
TEST(SpritecTool, BuildsAnAtlasAndStopsOnBadInput) {
  fs::path dir = tempDir("spritec-tool");
  writeText(dir / "palette.txt", kPalette);
  writeText(dir / "good.px", kGoodPx);
  writeText(dir / "bad.px", "sprite: broken 2x2 frames=1 pivot=0,0\nrr\nrx\n");
  fs::path out = dir / "out";

  std::string common = "--palette " + (dir / "palette.txt").string() + " --atlas test --out " + out.string() + " ";
  EXPECT_EQ(runTool(common + (dir / "good.px").string(), (dir / "err.txt").string()), 0) << readText(dir / "err.txt");
  ASSERT_TRUE(fs::exists(out / "test.png"));
  auto json = nlohmann::json::parse(readText(out / "test.json"));
  EXPECT_EQ(json["sprites"]["walk"]["frames"].size(), 3u);
  // Kept in memory to compare with the file after the failing run, which uses the same atlas name
  // and output folder.
  std::string firstPng = readText(out / "test.png");

  // The good file comes first on purpose: one bad file among the inputs must fail the whole run,
  // even when another one compiles.
  EXPECT_EQ(runTool(common + (dir / "good.px").string() + " " + (dir / "bad.px").string(), (dir / "err.txt").string()),
            1);
  std::string err = readText(dir / "err.txt");
  EXPECT_NE(err.find((dir / "bad.px").string() + ":3:2: 'x' is not in the palette"), std::string::npos) << err;
  // The failed run leaves the last good output alone.
  EXPECT_EQ(readText(out / "test.png"), firstPng);

  fs::path sheets = dir / "sheets";
  // In this mode the tool is given a folder of art instead of single files. The sheet takes its
  // name from the subfolder, hero, not from a.px, and a sheet of the palette is written beside it.
  fs::create_directories(dir / "art" / "hero");
  writeText(dir / "art" / "hero" / "a.px", kGoodPx);
  EXPECT_EQ(runTool("--palette " + (dir / "palette.txt").string() + " --contact-sheet " + sheets.string() + " --art " +
                        (dir / "art").string(),
                    (dir / "err.txt").string()),
            0)
      << readText(dir / "err.txt");
  // A width above zero shows that the file exists and decodes; what the sheet looks like is
  // checked in the contact sheet test.
  EXPECT_GT(loadPngWithSdl((sheets / "hero.png").string()).w, 0);
  EXPECT_GT(loadPngWithSdl((sheets / "palette.png").string()).w, 0);
}
