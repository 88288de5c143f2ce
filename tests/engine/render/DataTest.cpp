// Render data from files: sprite references, component fields from templates, the settings file
// and atlas files, each bad input reported with the file (or field) and the problem.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/DataError.h"
#include "engine/core/Template.h"
#include "engine/render/Atlas.h"
#include "engine/render/Light2D.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/WorldText.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace qb::test {
namespace {

// Runs each text through SpriteRef::parse and compares the result flag and all three outputs. The
// cases fix the grammar: the atlas ends at the slash, the frame follows the last colon, so
// "font/a:b:2" gives the name "a:b" and frame 2, and a missing frame means 0. Empty text is a
// valid reference to nothing, while an empty atlas, name or frame part is an error.
TEST(SpriteRefs, ParseAtlasNameAndFrame) {
  struct Case {
    const char* text;
    bool ok;
    const char* atlas;
    const char* name;
    int frame;
  };
  const Case cases[] = {
      {"player/player_idle", true, "player", "player_idle", 0},
      {"player/player_idle:3", true, "player", "player_idle", 3},
      {"font/a:b:2", true, "font", "a:b", 2},
      {"", true, "", "", 0},
      {"player_idle", false, "", "", 0},
      {"/player_idle", false, "", "", 0},
      {"player/", false, "", "", 0},
      {"player/idle:", false, "", "", 0},
      {"player/idle:x", false, "", "", 0},
      {"player/idle:-1", false, "", "", 0},
  };
  for (const Case& c : cases) {
    std::string atlas, name, err;
    // No case expects -5, so parse has to write the frame itself, also when it fails: bad input
    // must leave 0 and empty strings, not what the caller had there.
    int frame = -5;
    EXPECT_EQ(SpriteRef::parse(c.text, atlas, name, frame, &err), c.ok) << c.text;
    EXPECT_EQ(atlas, c.atlas) << c.text;
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(frame, c.frame) << c.text;
    if (!c.ok) {
      EXPECT_NE(err.find(c.text), std::string::npos) << err;
    }
  }
  // withFrame replaces the frame number and does not append a second one. Below it, the
  // constructor turns malformed text into an empty reference without throwing, unlike component
  // data, where the same mistake is a DataError.
  EXPECT_EQ(SpriteRef("a/b:2").withFrame(5), SpriteRef("a/b:5"));
  EXPECT_TRUE(SpriteRef("not a ref").empty());
}

// SetUp runs before each test, while the component registry is global, so registering the same
// components again within one process has to be harmless. The world is a member and therefore
// fresh for each test.
class Templates : public ::testing::Test {
 protected:
  void SetUp() override {
    registerRenderComponents(ComponentRegistry::global());
    addTestAtlas();
  }
  // Takes the path game data takes: JSON text to template to object in the world. The name
  // "test.json" stands in for the file, and the bad-field test looks for it in the error messages.
  GameObject* make(const char* json) {
    return world.instantiate(*Template::fromJson(Json::parse(json), "test.json"), Vec3(0.0f));
  }
  World world;
};

TEST_F(Templates, RenderComponentsTakeTheirFieldsFromData) {
  GameObject* go = make(R"({"name": "Bulb", "components": [
      {"type": "SpriteRenderer", "sprite": "test/anim:1", "color": [225, 225, 225], "flipX": true,
       "sortingLayer": "Foreground", "order": 3, "material": {"_Fade": 0.25, "_Glow": 2}},
      {"type": "Light2D", "lightType": "point", "intensity": 2, "radius": 1.5, "color": "#ff8000",
       "targetLayers": ["Default"]},
      {"type": "WorldText", "text": "12", "align": "right", "size": 0.3}]})");
  ASSERT_TRUE(go);
  auto* sr = go->getComponent<SpriteRenderer>();
  EXPECT_EQ(sr->sprite(), SpriteRef("test/anim:1"));
  // The numbers in the array are kept as given, 225 and not 225/255, and a colour with three
  // numbers gets an alpha of 1.
  EXPECT_EQ(sr->color, Color(225.0f, 225.0f, 225.0f, 1.0f));
  EXPECT_TRUE(sr->flipX);
  EXPECT_EQ(sr->sortingLayer, "Foreground");
  EXPECT_EQ(sr->order, 3);
  EXPECT_FLOAT_EQ(sr->material().getFloat("_Fade"), 0.25f);
  EXPECT_FLOAT_EQ(sr->material().getFloat("_Glow"), 2.0f);
  auto* l = go->getComponent<Light2D>();
  EXPECT_EQ(l->type, Light2D::Type::Point);
  EXPECT_EQ(l->intensity, 2.0f);
  EXPECT_EQ(l->targetLayers, std::vector<std::string>{"Default"});
  EXPECT_EQ(go->getComponent<WorldText>()->align, TextAlign::Right);
}

// The cases cover malformed text, wrong types, unknown enum words and numbers too large to accept,
// such as a layer a billion tiles wide. For a bad value inside the material, the field to be named
// is the outer "material".
TEST_F(Templates, BadFieldValuesAreDataErrorsNamingTheField) {
  struct Case {
    const char* json;
    const char* field;
  };
  const Case cases[] = {
      {R"({"name": "A", "components": [{"type": "SpriteRenderer", "sprite": "no-slash"}]})", "sprite"},
      {R"({"name": "A", "components": [{"type": "SpriteRenderer", "sprite": 7}]})", "sprite"},
      {R"({"name": "A", "components": [{"type": "Light2D", "lightType": "spot"}]})", "lightType"},
      {R"({"name": "A", "components": [{"type": "SpriteRenderer", "material": {"_Fade": "half"}}]})", "material"},
      {R"({"name": "A", "components": [{"type": "WorldText", "align": "middle"}]})", "align"},
      {R"({"name": "A", "components": [{"type": "TileLayer", "width": 1000000000}]})", "width"},
      {R"({"name": "A", "components": [{"type": "ParticleEmitter", "maxParticles": 2000000000}]})", "maxParticles"},
      {R"({"name": "A", "components": [{"type": "ParticleEmitter", "emissionRate": 1e30}]})", "emissionRate"},
  };
  for (const Case& c : cases) {
    // The try block spans both building the template and instantiating it, so the error may come
    // from either step. ADD_FAILURE does not stop the test, so the remaining cases still run after
    // one is wrongly accepted.
    try {
      make(c.json);
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("test.json"), std::string::npos) << e.what();
    }
  }
}

TEST(Settings, TheShippedFileParses) {
  auto text = assets::readText(std::string(QB_SOURCE_ASSETS) + "/settings/render.json");
  ASSERT_TRUE(text);
  RenderSettings s;
  // parse returns its problem as text, so an empty string means success.
  EXPECT_EQ(RenderSettings::parse(*text, "render.json", s), "");
  // The layer called "unlit" must be the last in the list, and the next line checks that this last
  // layer takes no light.
  EXPECT_EQ(s.layerIndex("unlit"), static_cast<int>(s.sortingLayers.size()) - 1);
  EXPECT_FALSE(s.sortingLayers.back().lit);
  EXPECT_EQ(s.zoomCloseWidth, 4.0f);
  EXPECT_EQ(s.zoomWideWidth, 200.0f);
  EXPECT_FALSE(s.fontIcons.empty()) << "the on-screen buttons' inline icons";
  const RenderSettings builtIn;
  // ASSERT and not EXPECT, because the loop below indexes both lists by the file's count and would
  // run past the end of a shorter built-in one.
  ASSERT_EQ(s.fontSheets.size(), builtIn.fontSheets.size()) << "the built-in font matches the file";
  for (size_t i = 0; i < s.fontSheets.size(); ++i) {
    EXPECT_EQ(s.fontSheets[i].sprite, builtIn.fontSheets[i].sprite);
    EXPECT_EQ(s.fontSheets[i].chars, builtIn.fontSheets[i].chars);
  }
}

TEST(Settings, ProblemsNameTheFileAndTheKeyAndChangeNothing) {
  struct Case {
    const char* text;
    const char* mention;
  };
  const Case cases[] = {
      {"{ not json", "not valid JSON"},
      {"[1, 2]", "JSON object"},
      {R"({"screen": {"canvasHeight": "tall"}})", "canvasHeight"},
      {R"({"screen": {"windowSize": [10]}})", "windowSize"},
      {R"({"sortingLayers": [{"name": "Back"}]})", "Default"},
      {R"({"sortingLayers": [{"name": "Default"}, {"name": "Default"}]})", "twice"},
      {R"({"camera": {"viewHeight": 0}})", "viewHeight"},
      {R"({"font": {"sheets": [{"sprite": "font/upper"}]}})", "sheets"},
      {R"({"font": {"icons": ["hud/hud_icon_jump"]}})", "icons"},
      {R"({"font": {"icons": {"jump": 3}}})", "icons"},
      {R"({"dissolve": {"edgeColor": [1, "red", 0]}})", "edgeColor"},
  };
  for (const Case& c : cases) {
    RenderSettings s;
    // A marker value: if parse wrote into the settings before finding the problem, or reset them
    // to defaults, 123 would be lost.
    s.canvasHeight = 123;
    const std::string err = RenderSettings::parse(c.text, "settings/render.json", s);
    EXPECT_NE(err.find("settings/render.json"), std::string::npos) << err;
    EXPECT_NE(err.find(c.mention), std::string::npos) << err;
    EXPECT_EQ(s.canvasHeight, 123) << "a bad file leaves the settings as they were";
  }
}

// Gives each test its own asset root holding a real 8 x 4 picture, so atlases load through the
// ordinary file path. The asset roots are global state: SetUp saves them before replacing them and
// TearDown puts them back, otherwise later tests would look in the temporary directory.
class AtlasFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = makeTempDir("atlas");
    std::filesystem::create_directories(dir + "/atlases");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    // The surface is ARGB8888, so this fill value is opaque green, and the atlas image must read
    // back the same number.
    SDL_FillRect(s, nullptr, 0xFF00FF00u);
    ASSERT_EQ(IMG_SavePNG(s, (dir + "/atlases/disk.png").c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    saved = assets::roots();
    assets::setRoots({dir});
  }
  void TearDown() override { assets::setRoots(saved); }
  void write(const std::string& name, const std::string& json) {
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a test loads it. Writing the same name again replaces the old content.
    std::ofstream(dir + "/atlases/" + name + ".json") << json;
  }
  std::string dir;
  std::vector<std::string> saved;
};

TEST_F(AtlasFiles, AnAtlasLoadsFromItsDescriptionAndPicture) {
  write("disk", R"({"image": "atlases/disk.png", "pixelsPerUnit": 40,
                    "sprites": {"bar": {"frames": [{"x": 0, "y": 0, "w": 8, "h": 2}, {"x": 0, "y": 2, "w": 8, "h": 2}],
                                        "pivot": [4, 2], "slice": [1, 0, 1, 0]}}})");
  // Nothing is loaded explicitly here: resolving the reference finds atlases/disk.json by the
  // atlas name. Frame 1 is the lower bar, so y is 2, and at 40 pixels per unit its 8 x 2 pixels
  // measure 8/40 = 0.2 by 2/40 = 0.05 units.
  const SpriteFrame* f = SpriteRef("disk/bar:1").resolve();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->y, 2);
  EXPECT_EQ(f->pivotX, 4.0f);
  EXPECT_TRUE(f->sliced);
  EXPECT_EQ(f->worldSize(), Vec2(0.2f, 0.05f));
  EXPECT_EQ(f->atlas->image().at(3, 3), 0xFF00FF00u);
}

TEST_F(AtlasFiles, BrokenAtlasesAreReportedWithTheFileAndTheProblem) {
  struct Case {
    const char* json;
    const char* mention;
  };
  const Case cases[] = {
      {"{", "not valid JSON"},
      {R"({"sprites": {}})", "\"image\""},
      {R"({"image": "atlases/missing.png", "sprites": {}})", "atlases/missing.png"},
      {R"({"image": "atlases/disk.png", "sprites": {"a": {"frames": [{"x": 4, "y": 0, "w": 8, "h": 4}]}}})", "outside"},
      {R"({"image": "atlases/disk.png", "sprites": {"a": {"frames": []}}})", "frames"},
      {R"({"image": "atlases/disk.png", "sprites": {"a": {"frames": [{"x": 0, "y": 0, "w": 1}]}}})", "\"h\""},
      {R"({"image": "atlases/disk.png", "pixelsPerUnit": 0, "sprites": {}})", "pixelsPerUnit"},
  };
  for (const Case& c : cases) {
    write("bad", c.json);
    try {
      // Every case reuses the name "bad", so loadFile has to read the file anew on each call. In
      // the "outside" case the frame starts at x 4 and is 8 wide, ending at 12 in a picture 8
      // wide.
      AtlasLibrary::loadFile("bad", "atlases/bad.json");
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
    }
  }
  // The two ways in differ on a missing file: loadFile throws, while resolving a reference returns
  // null.
  EXPECT_THROW(AtlasLibrary::loadFile("gone", "atlases/gone.json"), DataError);
  EXPECT_EQ(SpriteRef("gone/x").resolve(), nullptr) << "a missing atlas resolves to nothing, no crash";
}

// The image is 8x4. Frame numbers that would overflow the bounds check or wrap as ints.
TEST_F(AtlasFiles, ExtremeFrameNumbersAreRefusedBeforeAnyPixelIsRead) {
  auto frame = [](const std::string& f) {
    return R"({"image": "atlases/disk.png", "sprites": {"a": {"frames": [)" + f + "]}}}";
  };
  // Each number would slip past a careless check. 2147483647 + 8 overflows an int; x 4 with w -8
  // ends at -4, which is below 8; 4294967304 is 2^32 + 8 and wraps to a plausible 8; 2^64 - 1
  // wraps to -1. As floats, 1e39 and 1e300 become infinite and 1e-300 becomes zero. Slice insets
  // of 5 and 4 add up to 9 in a frame 8 wide.
  const std::pair<std::string, const char*> cases[] = {
      {frame(R"({"x": 2147483647, "y": 0, "w": 8, "h": 4})"), "\"x\" 2.14748e+09 lies outside"},
      {frame(R"({"x": 0, "y": 2147483647, "w": 8, "h": 4})"), "\"y\""},
      {frame(R"({"x": 4, "y": 0, "w": -8, "h": 4})"), "\"w\" -8 lies outside"},
      {frame(R"({"x": 0, "y": 0, "w": 8, "h": -2147483648})"), "\"h\""},
      {frame(R"({"x": 0, "y": 0, "w": 4294967304, "h": 4})"), "\"w\""},
      {frame(R"({"x": -1, "y": 0, "w": 8, "h": 4})"), "\"x\" -1 lies outside"},
      {frame(R"({"x": 18446744073709551615, "y": 0, "w": 1, "h": 1})"), "\"x\""},
      {frame(R"({"x": 8, "y": 0, "w": 1, "h": 1})"), "lies outside the 8x4 image"},
      {R"({"image": "atlases/disk.png", "sprites": {"a": {"frames": [{"x": 0, "y": 0, "w": 8, "h": 4}], "pivot": [1e39, 0]}}})",
       "\"pivot\""},
      {R"({"image": "atlases/disk.png", "sprites": {"a": {"frames": [{"x": 0, "y": 0, "w": 8, "h": 4}], "slice": [2147483648, 0, 0, 0]}}})",
       "\"slice\""},
      {R"({"image": "atlases/disk.png", "sprites": {"a": {"frames": [{"x": 0, "y": 0, "w": 8, "h": 4}], "slice": [5, 0, 4, 0]}}})",
       "insets are wider or taller"},
      {R"({"image": "atlases/disk.png", "pixelsPerUnit": 1e300, "sprites": {}})", "\"pixelsPerUnit\""},
      {R"({"image": "atlases/disk.png", "pixelsPerUnit": 1e-300, "sprites": {}})", "\"pixelsPerUnit\""},
  };
  for (const auto& [json, mention] : cases) {
    write("extreme", json);
    try {
      AtlasLibrary::loadFile("extreme", "atlases/extreme.json");
      ADD_FAILURE() << "accepted " << json;
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find("extreme.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(mention), std::string::npos) << json << "\n -> " << e.what();
    }
  }
  // A picture whose header claims a size no atlas has is refused before it is decoded.
  std::string png = "\x89PNG\r\n\x1a\n";
  // The explicit length of 16 is needed because the literal begins with zero bytes, where a string
  // built from a plain pointer would end at once. The file stops after the width and height, with
  // no pixel data at all.
  png += std::string("\0\0\0\x0dIHDR\x7f\xff\xff\xff\x7f\xff\xff\xff", 16);
  // Binary mode keeps the line-ending bytes of the PNG signature unchanged on platforms that
  // translate them.
  std::ofstream(dir + "/atlases/huge.png", std::ios::binary) << png;
  write("huge", R"({"image": "atlases/huge.png", "sprites": {}})");
  try {
    AtlasLibrary::loadFile("huge", "atlases/huge.json");
    ADD_FAILURE() << "accepted a picture of 2147483647 pixels a side";
  } catch (const DataError& e) {
    // Checking this wording proves that the claimed size caused the refusal, since a decoder
    // failing on the cut-off file would also be an error, but a different one.
    EXPECT_NE(std::string(e.what()).find("larger than an atlas may be"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace qb::test
