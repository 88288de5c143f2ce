// The map editor's tileset: fields the editor and the map loader rely on, where each frame's
// cell lands, the collision kinds, ids that survive art changes, and the staleness check that
// keeps the committed tileset in step with the art.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "tests/tools/spritec/TestHelpers.h"
#include "tools/spritec/Png.h"
#include "tools/spritec/SpriteSource.h"
#include "tools/spritec/Tileset.h"

namespace fs = std::filesystem;
using namespace qb::spritec;
using namespace qb::spritec::test;

namespace {

// A 16x16 sprite block whose every frame is filled with `fill` and carries a black pixel at
// (frame, frame), so frames of one sprite can be told apart. `key` is appended to the header.
std::string tileBlock(const std::string& name, int frames, char fill, const std::string& key = "") {
  std::string out = "sprite: " + name + " 16x16 frames=" + std::to_string(frames) + " pivot=0,16" +
                    (key.empty() ? "" : " " + key) + "\n";
  for (int y = 0; y < 16; ++y) {
    for (int f = 0; f < frames; ++f) {
      for (int x = 0; x < 16; ++x) out += x == f && y == f ? 'k' : fill;
    }
    out += '\n';
  }
  return out + "\n";
}

std::string block(const std::string& name, int w, int h, char fill) {
  std::string out = "sprite: " + name + " " + std::to_string(w) + "x" + std::to_string(h) + "\n";
  for (int y = 0; y < h; ++y) out += std::string(static_cast<std::size_t>(w), fill) + "\n";
  return out + "\n";
}

std::vector<Sprite> parseAll(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<Sprite> out;
  for (const auto& [name, text] : files) {
    auto sprites = parsePx(text, "art/terrain/" + name, testPalette());
    out.insert(out.end(), sprites.begin(), sprites.end());
  }
  return out;
}

// The small atlas most cases use: a two-frame solid tile, a ledge, a decoration with no tile=
// key, and two sprites that are not tiles (a backdrop and a small thing).
std::vector<Sprite> smallAtlas() {
  return parseAll({{"a.px", tileBlock("wall", 2, 'r', "tile=solid") + block("backdrop", 32, 16, 'b') +
                                tileBlock("ledge", 1, 'g', "tile=oneway")},
                   {"b.px", block("speck", 8, 8, 'k') + tileBlock("moss", 1, 'b')}});
}

// Property name -> value of every tile, by id.
std::vector<std::map<std::string, std::string>> tileProperties(const nlohmann::json& tsj) {
  std::vector<std::map<std::string, std::string>> out(tsj["tilecount"].get<std::size_t>());
  for (const auto& tile : tsj["tiles"]) {
    for (const auto& p : tile["properties"]) {
      EXPECT_EQ(p["type"], "string");
      out.at(tile["id"].get<std::size_t>())[p["name"]] = p["value"];
    }
  }
  return out;
}

}  // namespace

TEST(SpritecTileset, JsonHasTheFieldsTheEditorAndTheLoaderRead) {
  Tileset t = buildTileset("terrain", smallAtlas(), {});
  auto tsj = nlohmann::json::parse(tilesetJson(t));
  EXPECT_EQ(tsj["type"], "tileset");
  EXPECT_EQ(tsj["version"], "1.8");
  EXPECT_EQ(tsj["tiledversion"], "1.8.2");
  EXPECT_EQ(tsj["name"], "terrain");
  EXPECT_EQ(tsj["image"], "terrain.png");
  EXPECT_EQ(tsj["tilewidth"], 16);
  EXPECT_EQ(tsj["tileheight"], 16);
  EXPECT_EQ(tsj["margin"], 0);
  EXPECT_EQ(tsj["spacing"], 0);
  EXPECT_EQ(tsj["columns"], 8);
  // Four cells fill up one row of eight: the editor counts every cell of the image.
  EXPECT_EQ(tsj["imagewidth"], 128);
  EXPECT_EQ(tsj["imageheight"], 16);
  EXPECT_EQ(tsj["tilecount"], 8);
  EXPECT_EQ(t.image.w, 128);
  EXPECT_EQ(t.image.h, 16);

  // File order; only 16x16 sprites; every frame a cell; the kind from tile=, none by default.
  const std::vector<std::map<std::string, std::string>> expected = {
      {{"sprite", "terrain/wall:0"}, {"collision", "solid"}},
      {{"sprite", "terrain/wall:1"}, {"collision", "solid"}},
      {{"sprite", "terrain/ledge:0"}, {"collision", "oneway"}},
      {{"sprite", "terrain/moss:0"}, {"collision", "none"}},
      {{"sprite", ""}, {"collision", "none"}},
      {{"sprite", ""}, {"collision", "none"}},
      {{"sprite", ""}, {"collision", "none"}},
      {{"sprite", ""}, {"collision", "none"}},
  };
  EXPECT_EQ(tileProperties(tsj), expected);
}

TEST(SpritecTileset, EachCellHoldsItsFramesPixelsOnTheGrid) {
  // Eleven frames run onto a second row.
  auto sprites = parseAll({{"a.px", tileBlock("anim", 10, 'r') + tileBlock("last", 1, 'g')}});
  Tileset t = buildTileset("terrain", sprites, {});
  ASSERT_EQ(t.cells.size(), 16u);
  ASSERT_EQ(t.image.h, 32);
  std::string dir = tempDir("tileset-cells");
  writeTileset(t, dir);
  // Read back with an independent decoder: what the editor will see.
  Image img = loadPngWithSdl(dir + "/terrain.png");
  ASSERT_EQ(img.w, 128);
  ASSERT_EQ(img.h, 32);

  std::map<std::string, std::pair<const Sprite*, int>> frameOf;
  for (const Sprite& s : sprites) {
    for (int f = 0; f < s.frames; ++f) frameOf["terrain/" + s.name + ":" + std::to_string(f)] = {&s, f};
  }
  for (std::size_t id = 0; id < t.cells.size(); ++id) {
    SCOPED_TRACE("tile " + std::to_string(id));
    const int cx = static_cast<int>(id) % 8 * 16, cy = static_cast<int>(id) / 8 * 16;
    auto it = frameOf.find(t.cells[id].sprite);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        Rgba want = it == frameOf.end() ? Rgba{} : it->second.first->at(it->second.second, x, y);
        ASSERT_EQ(img.at(cx + x, cy + y), want) << x << "," << y;
      }
    }
    EXPECT_EQ(it != frameOf.end(), id < 11) << t.cells[id].sprite;
  }
  EXPECT_EQ(t.cells[9].sprite, "terrain/anim:9");
  EXPECT_EQ(t.cells[10].sprite, "terrain/last:0");  // first cell of the second row
}

TEST(SpritecTileset, IdsStayPutWhenArtIsAddedRemovedOrMoved) {
  auto v1 = parseAll({{"a.px", tileBlock("floor", 1, 'r', "tile=solid") + tileBlock("torch", 2, 'g')},
                      {"b.px", tileBlock("ledge", 1, 'b', "tile=oneway")}});
  Tileset t1 = buildTileset("terrain", v1, {});
  auto ledger1 = parseTilesetLedger(tilesetJson(t1), "terrain.tsj");
  ASSERT_EQ(ledger1.size(), 8u);
  EXPECT_EQ(ledger1[0], "terrain/floor:0");
  EXPECT_EQ(ledger1[3], "terrain/ledge:0");
  EXPECT_EQ(ledger1[4], "");

  // A sprite added before the others (in file and name order), a third torch frame, the
  // ledge moved to another file, and eight new frames that overflow the first row.
  auto v2 = parseAll({{"a.px", tileBlock("arch", 1, 'k') + tileBlock("floor", 1, 'r', "tile=solid") +
                                   tileBlock("torch", 3, 'g') + tileBlock("vine", 8, 'b')},
                      {"c.px", tileBlock("ledge", 1, 'b', "tile=oneway")}});
  Tileset t2 = buildTileset("terrain", v2, ledger1);
  const std::vector<std::string> expected2 = {
      "terrain/floor:0",
      "terrain/torch:0",
      "terrain/torch:1",
      "terrain/ledge:0",  // kept
      "terrain/arch:0",
      "terrain/torch:2",
      "terrain/vine:0",
      "terrain/vine:1",  // free cells first
      "terrain/vine:2",
      "terrain/vine:3",
      "terrain/vine:4",
      "terrain/vine:5",
      "terrain/vine:6",
      "terrain/vine:7",
      "",
      "",
  };
  std::vector<std::string> got2;
  for (const TileCell& c : t2.cells) got2.push_back(c.sprite);
  EXPECT_EQ(got2, expected2);
  EXPECT_EQ(t2.cells[0].collision, TileKind::Solid);
  EXPECT_EQ(t2.cells[3].collision, TileKind::OneWay);

  // The torch loses a frame and the floor goes: their cells are retired, drawn empty, never
  // reused, and named in "retired"; new art still goes to the end.
  auto v3 = parseAll({{"a.px", tileBlock("arch", 1, 'k') + tileBlock("torch", 2, 'g') + tileBlock("vine", 8, 'b') +
                                   tileBlock("grass", 1, 'g')},
                      {"c.px", tileBlock("ledge", 1, 'b', "tile=oneway")}});
  Tileset t3 = buildTileset("terrain", v3, parseTilesetLedger(tilesetJson(t2), "terrain.tsj"));
  ASSERT_EQ(t3.cells.size(), 16u);
  for (int id : {0, 5}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(t3.cells[id].sprite, "");
    EXPECT_EQ(t3.cells[id].retired, expected2[id]);
    EXPECT_EQ(t3.cells[id].collision, TileKind::None);
    EXPECT_EQ(t3.image.at(id % 8 * 16 + 3, id / 8 * 16 + 3), Rgba{}) << "a retired cell is empty";
  }
  EXPECT_EQ(t3.cells[14].sprite, "terrain/grass:0");
  auto props3 = tileProperties(nlohmann::json::parse(tilesetJson(t3)));
  EXPECT_EQ(props3[0], (std::map<std::string, std::string>{
                           {"sprite", ""}, {"collision", "none"}, {"retired", "terrain/floor:0"}}));

  // The floor comes back (with another kind): it gets its old cell.
  auto v4 = v3;
  auto floor = parseAll({{"d.px", tileBlock("floor", 1, 'r', "tile=oneway")}});
  v4.insert(v4.end(), floor.begin(), floor.end());
  Tileset t4 = buildTileset("terrain", v4, parseTilesetLedger(tilesetJson(t3), "terrain.tsj"));
  EXPECT_EQ(t4.cells[0].sprite, "terrain/floor:0");
  EXPECT_EQ(t4.cells[0].retired, "");
  EXPECT_EQ(t4.cells[0].collision, TileKind::OneWay);
  EXPECT_EQ(t4.cells[5].retired, "terrain/torch:2");
  EXPECT_EQ(t4.cells.size(), 16u);
}

TEST(SpritecTileset, LayoutDoesNotDependOnTheOrderFilesAreGiven) {
  std::vector<std::pair<std::string, std::string>> files = {
      {"b.px", tileBlock("zeta", 1, 'r')}, {"a.px", tileBlock("omega", 1, 'g') + tileBlock("alpha", 1, 'b')}};
  std::string forward = tilesetJson(buildTileset("t", parseAll(files), {}));
  std::swap(files[0], files[1]);
  EXPECT_EQ(tilesetJson(buildTileset("t", parseAll(files), {})), forward);
  auto props = tileProperties(nlohmann::json::parse(forward));
  EXPECT_EQ(props[0]["sprite"], "t/omega:0");
  EXPECT_EQ(props[1]["sprite"], "t/alpha:0");
  EXPECT_EQ(props[2]["sprite"], "t/zeta:0");
}

TEST(SpritecTileset, LedgerReadsAFileTheEditorSaved) {
  // What Tiled writes when it saves our tileset: its own layout, escaped slashes, our comment
  // key gone, and cells without properties left out of "tiles".
  const char* saved = R"({ "columns":8,
 "image":"terrain.png", "imageheight":16, "imagewidth":128, "margin":0, "name":"terrain",
 "spacing":0, "tilecount":8, "tiledversion":"1.8.2", "tileheight":16,
 "tiles":[
   { "id":0, "properties":[ { "name":"collision", "type":"string", "value":"solid" },
                            { "name":"sprite", "type":"string", "value":"terrain\/wall:0" } ] },
   { "id":2, "properties":[ { "name":"collision", "type":"string", "value":"none" },
                            { "name":"retired", "type":"string", "value":"terrain\/old:0" },
                            { "name":"sprite", "type":"string", "value":"" } ] },
   { "id":1, "properties":[ { "name":"sprite", "type":"string", "value":"terrain\/wall:1" } ] }],
 "tilewidth":16, "type":"tileset", "version":"1.8" })";
  const std::vector<std::string> expected = {"terrain/wall:0", "terrain/wall:1", "terrain/old:0", "", "", "", "", ""};
  EXPECT_EQ(parseTilesetLedger(saved, "terrain.tsj"), expected);
  EXPECT_TRUE(loadTilesetLedger(tempDir("tileset-none") + "/terrain.tsj").empty()) << "no file yet: a fresh start";
}

TEST(SpritecTileset, LedgerFaultsStopRatherThanRenumber) {
  const std::string head = R"({"type":"tileset","tilewidth":16,"tileheight":16,"tilecount":2,"tiles":)";
  auto tile = [](int id, const std::string& value) {
    return R"({"id":)" + std::to_string(id) + R"(,"properties":[{"name":"sprite","type":"string","value":)" + value +
           "}]}";
  };
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"not JSON", "{\"type\": \"tileset\",", "not valid JSON"},
      {"a map, not a tileset", R"({"type":"map","tilewidth":16,"tileheight":16})", "not a Tiled tileset"},
      {"other tile size", R"({"type":"tileset","tilewidth":32,"tileheight":32,"tilecount":1})", "16x16 tiles"},
      {"no tile count", R"({"type":"tileset","tilewidth":16,"tileheight":16})", "\"tilecount\""},
      {"id past the count", head + "[" + tile(2, "\"t/a:0\"") + "]}", "not below the tile count (2)"},
      {"id listed twice", head + "[" + tile(0, "\"t/a:0\"") + "," + tile(0, "\"t/b:0\"") + "]}",
       "tile 0 is listed twice"},
      {"one sprite on two ids", head + "[" + tile(0, "\"t/a:0\"") + "," + tile(1, "\"t/a:0\"") + "]}",
       "tiles 0 and 1 both hold t/a:0"},
      {"sprite that is not a string", head + "[" + tile(0, "3") + "]}", "not a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      parseTilesetLedger(c.text, "assets/tilesets/terrain.tsj");
      ADD_FAILURE() << "accepted";
    } catch (const SpriteError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("assets/tilesets/terrain.tsj: ", 0), 0u) << e.what();
      EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
    }
  }
}

TEST(SpritecTileset, AnAtlasWithoutTilesIsAnError) {
  auto sprites = parseAll({{"a.px", block("backdrop", 64, 16, 'b')}});
  try {
    buildTileset("sky", sprites, {});
    ADD_FAILURE() << "accepted";
  } catch (const SpriteError& e) {
    EXPECT_NE(e.message().find("no 16x16 sprites"), std::string::npos) << e.message();
  }
}

TEST(SpritecTileset, StaleFilesAreFoundAndOnlyChangedFilesRewritten) {
  std::string dir = tempDir("tileset-stale");
  Tileset t = buildTileset("terrain", smallAtlas(), {});
  auto missing = tilesetDifferences(t, dir);
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0], dir + "/terrain.tsj: missing");
  EXPECT_EQ(missing[1], dir + "/terrain.png: missing");

  EXPECT_EQ(writeTileset(t, dir).size(), 2u);
  EXPECT_TRUE(tilesetDifferences(t, dir).empty());
  EXPECT_TRUE(writeTileset(t, dir).empty()) << "nothing changed, nothing written";

  // The same pixels compressed by another encoder still count as up to date.
  {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, t.image.w, t.image.h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < t.image.h; ++y) {
      auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
      for (int x = 0; x < t.image.w; ++x) {
        Rgba p = t.image.at(x, y);
        row[x * 4] = p.r, row[x * 4 + 1] = p.g, row[x * 4 + 2] = p.b, row[x * 4 + 3] = p.a;
      }
    }
    ASSERT_EQ(IMG_SavePNG(s, (dir + "/terrain.png").c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
  }
  const std::vector<std::uint8_t> ours = encodePng(t.image);
  EXPECT_NE(readText(dir + "/terrain.png"), std::string(ours.begin(), ours.end())) << "not a different encoding";
  EXPECT_TRUE(tilesetDifferences(t, dir).empty());

  // A repainted ledge: the image is stale and the message names the cell.
  auto repainted =
      parseAll({{"a.px", tileBlock("wall", 2, 'r', "tile=solid") + tileBlock("ledge", 1, 'b', "tile=oneway")},
                {"b.px", tileBlock("moss", 1, 'b')}});
  auto stale = tilesetDifferences(buildTileset("terrain", repainted, {}), dir);
  ASSERT_EQ(stale.size(), 1u);
  EXPECT_EQ(stale[0],
            dir + "/terrain.png: out of date with the art (1 cell differs, the first is tile 2, terrain/ledge:0)");

  // A changed collision kind: the tileset file is stale at the line of that tile.
  auto rekinded =
      parseAll({{"a.px", tileBlock("wall", 2, 'r', "tile=solid") + tileBlock("ledge", 1, 'g', "tile=solid")},
                {"b.px", tileBlock("moss", 1, 'b')}});
  stale = tilesetDifferences(buildTileset("terrain", rekinded, {}), dir);
  ASSERT_EQ(stale.size(), 1u);
  EXPECT_NE(stale[0].find(dir + "/terrain.tsj: out of date with the art (line 16 should read"), std::string::npos)
      << stale[0];
  EXPECT_NE(stale[0].find("\"value\":\"solid\""), std::string::npos) << stale[0];

  // A damaged image is reported, not a crash.
  std::string png = readText(dir + "/terrain.png");
  png[png.size() / 2] ^= 0x55;
  writeText(dir + "/terrain.png", png);
  stale = tilesetDifferences(t, dir);
  ASSERT_EQ(stale.size(), 1u);
  EXPECT_EQ(stale[0].rfind(dir + "/terrain.png: ", 0), 0u) << stale[0];
  EXPECT_EQ(writeTileset(t, dir), std::vector<std::string>{dir + "/terrain.png"});
  EXPECT_TRUE(tilesetDifferences(t, dir).empty());
}

TEST(SpritecTileset, ToolWritesChecksAndKeepsIds) {
  fs::path dir = tempDir("tileset-tool");
  fs::create_directories(dir / "art" / "terrain");
  writeText(dir / "palette.txt", kPalette);
  writeText(dir / "art" / "terrain" / "b.px", tileBlock("floor", 1, 'r', "tile=solid"));
  fs::path out = dir / "tilesets";
  const std::string err = (dir / "err.txt").string();
  const std::string args = "--palette " + (dir / "palette.txt").string() + " --tileset " +
                           (dir / "art" / "terrain").string() + " " + out.string();

  EXPECT_EQ(runTool(args + " --check", err), 1);
  EXPECT_NE(readText(err).find("update_tilesets"), std::string::npos) << readText(err);
  EXPECT_FALSE(fs::exists(out / "terrain.tsj")) << "--check writes nothing";
  ASSERT_EQ(runTool(args, err), 0) << readText(err);
  EXPECT_EQ(runTool(args + " --check", err), 0) << readText(err);

  // New art in a file that sorts first: after regenerating, the floor keeps tile 0.
  writeText(dir / "art" / "terrain" / "a.px", tileBlock("arch", 1, 'g'));
  EXPECT_EQ(runTool(args + " --check", err), 1);
  ASSERT_EQ(runTool(args, err), 0) << readText(err);
  auto props = tileProperties(nlohmann::json::parse(readText(out / "terrain.tsj")));
  EXPECT_EQ(props[0]["sprite"], "terrain/floor:0");
  EXPECT_EQ(props[1]["sprite"], "terrain/arch:0");

  // Bad art stops the run at its place and leaves the files alone.
  std::string before = readText(out / "terrain.tsj");
  writeText(dir / "art" / "terrain" / "a.px", "sprite: arch 16x16 tile=stone\n");
  EXPECT_EQ(runTool(args, err), 1);
  EXPECT_NE(readText(err).find("a.px:1:20: bad tile kind \"stone\""), std::string::npos) << readText(err);
  EXPECT_EQ(readText(out / "terrain.tsj"), before);
}

TEST(SpritecTileset, CommittedTilesetMatchesTheArt) {
  // Fails when assets/art/tiles changed without `cmake --build <build> --target update_tilesets`.
  const fs::path assets = QB_SOURCE_ASSETS_DIR;
  const std::string err = tempDir("tileset-committed") + "/err.txt";
  EXPECT_EQ(runTool("--palette " + (assets / "art" / "palette.txt").string() + " --tileset " +
                        (assets / "art" / "tiles").string() + " " + (assets / "tilesets").string() + " --check",
                    err),
            0)
      << readText(err);
}
