/*
 * Assigns tile ids to the 16 x 16 sprite frames of an atlas and keeps the .tsj and .png pair on
 * disk in step with the art. The ledger read from the previous .tsj feeds buildTileset, which
 * settles each cell by id and draws the image; tilesetJson then turns the result into text that
 * the parser here can read back on the next run. That round trip is what holds ids stable, so the
 * writer and the ledger parser must agree on property names and on the form of a sprite reference.
 * Checking and writing share the same two comparison helpers, so a file is rewritten exactly when
 * the check would report it.
 */
#include "tools/spritec/Tileset.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "tools/spritec/Png.h"

namespace qb::spritec {

namespace {

namespace fs = std::filesystem;

// Builds the key that ties a cell to its art across runs, such as "caves/floor:2" for frame 2 of
// "floor" in atlas "caves". Ledger entries are matched against it as whole strings, so a change to
// this format, to an atlas name or to a sprite name retires the old cells and gives the same art
// new ids.
std::string frameRef(const std::string& atlas, const std::string& sprite, int frame) {
  return atlas + "/" + sprite + ":" + std::to_string(frame);
}

std::string fileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

// A tile frame of the atlas, in the order new cells are handed out.
struct TileFrame {
  // Borrowed from the sprite vector given to tileFrames, which must outlive this and stay
  // unmodified.
  const Sprite* sprite;
  int frame;
};

// Collects pointers to the sprites of exactly tile size, sorts those, then expands each into its
// frames, so the frames of one sprite stay together and in ascending order.
std::vector<TileFrame> tileFrames(const std::vector<Sprite>& sprites) {
  std::vector<const Sprite*> tiles;
  for (const Sprite& s : sprites) {
    if (s.frameW == kTileSize && s.frameH == kTileSize) tiles.push_back(&s);
  }
  // File order, independent of the order the files were given in: file name, then line.
  std::sort(tiles.begin(), tiles.end(), [](const Sprite* a, const Sprite* b) {
    // Directories are left out of the comparison, so the order does not depend on where the art is
    // checked out or how its path was spelled.
    std::string fa = fileNameOf(a->where.file), fb = fileNameOf(b->where.file);
    if (fa != fb) return fa < fb;
    if (a->where.line != b->where.line) return a->where.line < b->where.line;
    return a->name < b->name;
  });
  std::vector<TileFrame> out;
  for (const Sprite* s : tiles) {
    for (int f = 0; f < s->frames; ++f) out.push_back({s, f});
  }
  return out;
}

// Reports absence through `exists` instead of throwing, because a missing file is a normal state
// for the callers. Anything that is not a regular file, such as a directory, counts as missing; a
// file that is there but cannot be read still throws from readFile.
std::string textOf(const std::string& path, bool& exists) {
  std::error_code ec;
  exists = fs::is_regular_file(path, ec);
  return exists ? readFile(path) : std::string();
}

// The views point into `text`, which must outlive them. A final newline does not start another
// line: "a\nb\n" gives two lines, and empty text gives none.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string clip(std::string_view s) {
  constexpr std::size_t kMax = 120;
  return s.size() <= kMax ? std::string(s) : std::string(s.substr(0, kMax)) + "...";
}

// "" when the file at `path` holds exactly `expected`, else what is wrong with it.
std::string tsjProblem(const std::string& expected, const std::string& path) {
  bool exists = false;
  std::string found = textOf(path, exists);
  if (!exists) return path + ": missing";
  if (found == expected) return "";
  auto want = linesOf(expected), have = linesOf(found);
  std::size_t i = 0;
  while (i < want.size() && i < have.size() && want[i] == have[i]) ++i;
  // Here `i` is the first index where the two differ, or the length of the shorter list when one
  // is a prefix of the other; adding 1 makes it a line number.
  std::string line = std::to_string(i + 1);
  if (i >= have.size()) return path + ": out of date with the art (ends before line " + line + ")";
  if (i >= want.size()) return path + ": out of date with the art (has extra lines from line " + line + ")";
  return path + ": out of date with the art (line " + line + " should read `" + clip(want[i]) + "`, not `" +
         clip(have[i]) + "`)";
}

// "" when the PNG at `path` has exactly the tileset's pixels, else what is wrong with it.
std::string pngProblem(const Tileset& tileset, const std::string& path) {
  bool exists = false;
  std::string bytes = textOf(path, exists);
  if (!exists) return path + ": missing";
  Image found;
  try {
    found = decodePng(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), path);
  } catch (const SpriteError& e) {
    // An undecodable image is reported as a problem like any other, so writeTileset replaces it
    // instead of stopping.
    return e.what();
  }
  const Image& want = tileset.image;
  // The sizes must match before the cell loop, which reads both images at the same coordinates.
  if (found.w != want.w || found.h != want.h) {
    return path + ": out of date with the art (it is " + std::to_string(found.w) + "x" + std::to_string(found.h) +
           " px, the art makes " + std::to_string(want.w) + "x" + std::to_string(want.h) + ")";
  }
  int changed = 0, first = -1;
  for (std::size_t id = 0; id < tileset.cells.size(); ++id) {
    // Ids run left to right, then down: with 8 columns, id 10 is column 2 of row 1, so its corner
    // is at pixel (32, 16). buildTileset draws with the same formula.
    int cx = static_cast<int>(id) % kTilesetColumns * kTileSize,
        cy = static_cast<int>(id) / kTilesetColumns * kTileSize;
    bool same = true;
    for (int y = 0; y < kTileSize && same; ++y) {
      for (int x = 0; x < kTileSize && same; ++x) same = found.at(cx + x, cy + y) == want.at(cx + x, cy + y);
    }
    if (!same) {
      ++changed;
      if (first < 0) first = static_cast<int>(id);
    }
  }
  if (changed == 0) return found.px == want.px ? "" : path + ": out of date with the art (pixels outside the cells)";
  const TileCell& cell = tileset.cells[static_cast<std::size_t>(first)];
  return path + ": out of date with the art (" + std::to_string(changed) +
         (changed == 1 ? " cell differs" : " cells differ") + ", the first is tile " + std::to_string(first) + ", " +
         (cell.sprite.empty() ? "retired " + cell.retired : cell.sprite) + ")";
}

}  // namespace

// Checks everything strictly and throws instead of skipping a bad tile, since a lost entry would
// let its id go to other art. Only the references are taken; collision is not read back, because
// buildTileset sets it from the current art.
std::vector<std::string> parseTilesetLedger(std::string_view tsjText, const std::string& fileName) {
  using nlohmann::json;
  // Returns the error instead of throwing it, so each call site reads as a visible `throw`. Line
  // and column are 0 because the faults found here concern the file as a whole.
  auto fail = [&](const std::string& why) {
    return SpriteError({fileName, 0, 0}, why +
                                             "; tile ids come from this file, so it must be fixed by hand "
                                             "(or restored from version control), not deleted");
  };
  json doc;
  try {
    doc = json::parse(tsjText);
  } catch (const json::parse_error& e) {
    throw fail(std::string("not valid JSON (") + e.what() + ")");
  }
  // The object test comes first because value() throws the JSON library's own type error on
  // anything else. A missing key yields null, which compares unequal and so fails the same test.
  if (!doc.is_object() || doc.value("type", json()) != "tileset")
    throw fail("not a Tiled tileset (\"type\" is not \"tileset\")");
  if (doc.value("tilewidth", json()) != kTileSize || doc.value("tileheight", json()) != kTileSize) {
    throw fail("not a tileset of " + std::to_string(kTileSize) + "x" + std::to_string(kTileSize) + " tiles");
  }
  const json& count = doc.value("tilecount", json());
  // The type is tested before the number is read, and the range before the ledger is sized from
  // it, so a damaged count cannot request a huge allocation.
  if (!count.is_number_integer() || count.get<long long>() < 0 || count.get<long long>() > 1000000) {
    throw fail("\"tilecount\" is missing or not a whole number");
  }
  std::vector<std::string> ledger(count.get<std::size_t>());
  std::vector<bool> seen(ledger.size(), false);  // ids listed so far
  // Ids below the count that no tile lists stay "" in the ledger, meaning free.
  const json& tiles = doc.value("tiles", json::array());
  if (!tiles.is_array()) throw fail("\"tiles\" is not a list");
  std::map<std::string, std::size_t> idOf;
  for (const json& tile : tiles) {
    const json& idValue = tile.is_object() ? tile.value("id", json()) : json();
    if (!idValue.is_number_integer() || idValue.get<long long>() < 0 ||
        idValue.get<long long>() >= static_cast<long long>(ledger.size())) {
      throw fail("a tile's \"id\" is missing or not below the tile count (" + std::to_string(ledger.size()) + ")");
    }
    const auto id = idValue.get<std::size_t>();
    if (seen[id]) throw fail("tile " + std::to_string(id) + " is listed twice");
    seen[id] = true;
    std::string sprite, retired;
    const json& props = tile.value("properties", json::array());
    if (!props.is_array()) throw fail("the properties of tile " + std::to_string(id) + " are not a list");
    for (const json& p : props) {
      if (!p.is_object() || !p.value("name", json()).is_string()) continue;
      const std::string name = p["name"];
      // Other properties, including ones added by hand in the editor, are ignored and do not reach
      // the ledger.
      if (name != "sprite" && name != "retired") continue;
      if (!p.value("value", json()).is_string()) {
        throw fail("the \"" + name + "\" property of tile " + std::to_string(id) + " is not a string");
      }
      (name == "sprite" ? sprite : retired) = p["value"].get<std::string>();
    }
    // A cell with neither (the editor lists no tile without properties) was never handed out.
    std::string ref = sprite.empty() ? retired : sprite;
    if (ref.empty()) continue;
    // One reference must map to one id, otherwise the same frame would be kept in two cells. The
    // map remembers the first holder so the message can name both.
    if (auto [it, fresh] = idOf.emplace(ref, id); !fresh) {
      throw fail("tiles " + std::to_string(it->second) + " and " + std::to_string(id) + " both hold " + ref);
    }
    ledger[id] = ref;
  }
  return ledger;
}

std::vector<std::string> loadTilesetLedger(const std::string& path) {
  bool exists = false;
  std::string text = textOf(path, exists);
  if (!exists) return {};
  return parseTilesetLedger(text, path);
}

// Works in three steps: replay the ledger id by id, append the frames it did not mention, then pad
// the last row and draw. An empty ledger simply numbers the frames in tileFrames order.
Tileset buildTileset(const std::string& atlasName, const std::vector<Sprite>& sprites,
                     const std::vector<std::string>& ledger) {
  std::vector<TileFrame> frames = tileFrames(sprites);
  if (frames.empty()) {
    throw SpriteError({atlasName, 0, 0}, "the atlas has no " + std::to_string(kTileSize) + "x" +
                                             std::to_string(kTileSize) +
                                             " sprites, so there is nothing to put in a tileset");
  }
  std::map<std::string, std::size_t> frameOf;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    frameOf.emplace(frameRef(atlasName, frames[i].sprite->name, frames[i].frame), i);
  }

  Tileset tileset;
  tileset.name = atlasName;
  // Runs parallel to tileset.cells, so every push to one needs a push to the other. The pointers
  // lead into `frames`, which must not grow from here on.
  std::vector<const TileFrame*> cellFrames;  // null for a retired or free cell
  std::vector<bool> placed(frames.size(), false);
  // Free cells at the end (the rest of the last row) are where new art goes.
  std::size_t kept = ledger.size();
  while (kept > 0 && ledger[kept - 1].empty()) --kept;
  // Only trailing free cells were trimmed. With 16 ledger entries of which the last 3 are free,
  // `kept` is 13 and the next new frame gets id 13. A retired entry is not empty, so it stops the
  // trimming and its id is not given away.
  for (std::size_t id = 0; id < kept; ++id) {
    const std::string& ref = ledger[id];
    if (ref.empty()) {
      // A free cell in the middle stays as a placeholder; dropping it would shift every later id
      // down by one.
      tileset.cells.push_back({});
      cellFrames.push_back(nullptr);
      continue;
    }
    auto it = frameOf.find(ref);
    if (it == frameOf.end()) {
      // The reference moves to `retired`, from where the next run's ledger picks it up again. If
      // the frame is back by then, the lookup succeeds and the cell is live under its old id.
      tileset.cells.push_back({"", ref, TileKind::None});
      cellFrames.push_back(nullptr);
      continue;
    }
    const TileFrame& tf = frames[it->second];
    tileset.cells.push_back({ref, "", tf.sprite->tile});
    cellFrames.push_back(&tf);
    placed[it->second] = true;
  }
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (placed[i]) continue;
    const TileFrame& tf = frames[i];
    tileset.cells.push_back({frameRef(atlasName, tf.sprite->name, tf.frame), "", tf.sprite->tile});
    cellFrames.push_back(&tf);
  }

  // The editor counts the cells of the whole image, so the last row is filled up with free
  // cells and the tile count always matches what it sees.
  const int rows = (static_cast<int>(tileset.cells.size()) + kTilesetColumns - 1) / kTilesetColumns;
  // 13 cells round up to 2 rows, so 3 free cells are added and the image becomes 128 x 32 pixels.
  tileset.cells.resize(static_cast<std::size_t>(rows) * kTilesetColumns);
  cellFrames.resize(tileset.cells.size(), nullptr);
  const int cells = static_cast<int>(tileset.cells.size());
  tileset.image = Image(kTilesetColumns * kTileSize, rows * kTileSize);
  for (int id = 0; id < cells; ++id) {
    const TileFrame* tf = cellFrames[static_cast<std::size_t>(id)];
    if (!tf) continue;
    const int cx = id % kTilesetColumns * kTileSize, cy = id / kTilesetColumns * kTileSize;
    for (int y = 0; y < kTileSize; ++y) {
      for (int x = 0; x < kTileSize; ++x) tileset.image.at(cx + x, cy + y) = tf->sprite->at(tf->frame, x, y);
    }
  }
  return tileset;
}

// Assembles the outer object by hand to get one tile per line, and leaves the escaping of strings
// to the JSON library. tsjProblem compares this text byte for byte, so any change in spacing or
// key order makes every existing .tsj count as out of date.
std::string tilesetJson(const Tileset& t) {
  using nlohmann::ordered_json;
  auto str = [](const std::string& s) { return ordered_json(s).dump(); };
  auto prop = [](const char* name, const std::string& value) {
    // ordered_json keeps the keys in the order given here; the plain json type would sort them.
    return ordered_json{{"name", name}, {"type", "string"}, {"value", value}};
  };
  // Keys in the order Tiled itself writes them, so opening and saving in the editor stays quiet.
  std::string out = "{\n";
  out += "  \"// generated\": " +
         str("by spritec --tileset from the " + t.name +
             " art: change the .px files and rebuild the update_tilesets target, never this file") +
         ",\n";
  out += "  \"columns\": " + std::to_string(kTilesetColumns) + ",\n";
  out += "  \"image\": " + str(t.name + ".png") + ",\n";
  out += "  \"imageheight\": " + std::to_string(t.image.h) + ",\n";
  out += "  \"imagewidth\": " + std::to_string(t.image.w) + ",\n";
  out += "  \"margin\": 0,\n";
  out += "  \"name\": " + str(t.name) + ",\n";
  out += "  \"spacing\": 0,\n";
  out += "  \"tilecount\": " + std::to_string(t.cells.size()) + ",\n";
  out += "  \"tiledversion\": " + str(kTiledVersion) + ",\n";
  out += "  \"tileheight\": " + std::to_string(kTileSize) + ",\n";
  out += "  \"tiles\": [";
  for (std::size_t id = 0; id < t.cells.size(); ++id) {
    const TileCell& c = t.cells[id];
    ordered_json props = ordered_json::array();
    props.push_back(prop("collision", tileKindName(c.collision)));
    if (!c.retired.empty()) props.push_back(prop("retired", c.retired));
    // Written even when empty, so a retired cell has "sprite" as "" beside its "retired"
    // reference, and the ledger parser falls back to the latter.
    props.push_back(prop("sprite", c.sprite));
    ordered_json tile = {{"id", id}, {"properties", props}};
    out += id == 0 ? "\n" : ",\n";
    out += "    " + tile.dump();
  }
  out += t.cells.empty() ? "],\n" : "\n  ],\n";
  out += "  \"tilewidth\": " + std::to_string(kTileSize) + ",\n";
  out += "  \"type\": \"tileset\",\n";
  out += "  \"version\": \"1.8\"\n";
  out += "}\n";
  return out;
}

std::vector<std::string> tilesetDifferences(const Tileset& tileset, const std::string& dir) {
  std::vector<std::string> out;
  // The extensions are appended to the string instead of set through the path class, so a dot in
  // the atlas name survives: "a.b" gives "a.b.tsj".
  const fs::path base = fs::path(dir) / tileset.name;
  if (std::string p = tsjProblem(tilesetJson(tileset), base.string() + ".tsj"); !p.empty()) out.push_back(p);
  if (std::string p = pngProblem(tileset, base.string() + ".png"); !p.empty()) out.push_back(p);
  return out;
}

std::vector<std::string> writeTileset(const Tileset& tileset, const std::string& dir) {
  std::vector<std::string> written;
  const fs::path base = fs::path(dir) / tileset.name;
  const std::string tsj = base.string() + ".tsj", png = base.string() + ".png";
  const std::string json = tilesetJson(tileset);
  // The image first: a tileset file never names cells its image does not have yet.
  if (!pngProblem(tileset, png).empty()) {
    writeFileReplacing(png, encodePng(tileset.image));
    written.push_back(png);
  }
  // Reached only once the image matches or has been written; if writing it throws, the old .tsj
  // stays as it was. Files that already match are not touched, so a second run with the same art
  // returns an empty list.
  if (!tsjProblem(json, tsj).empty()) {
    writeFileReplacing(tsj, json);
    written.push_back(tsj);
  }
  return written;
}

}  // namespace qb::spritec
