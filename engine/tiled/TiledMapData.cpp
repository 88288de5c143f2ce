/*
 * Reads a Tiled map from JSON into colliders, drawable tile layers and object nodes, and stops
 * with a DataError that names the file and place of the first problem. get() answers from a cache
 * of whole maps or goes through load() and fromJson(), which runs a MapReader over the document.
 * The reader takes sizes, anchor and tilesets first because the layers depend on them, then walks
 * the layers, groups included. Tileset and object template files go through a second cache that is
 * checked against their current text. The caches and the list of maps being read are plain statics
 * without locks.
 */
#include "engine/tiled/TiledMapData.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/DataRange.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Layers.h"
#include "engine/core/Template.h"
#include "engine/tiled/TileOutlines.h"

namespace qb {

using Json = nlohmann::json;

namespace {

// The top four bits of a stored tile id hold its flips; the other 28 are the id itself.
constexpr std::uint32_t kFlagBits = 0xF0000000u;

// Searching backwards from position 0 can match only at the very start, so this is a prefix test.
bool isComment(const std::string& k) { return k.rfind("//", 0) == 0; }

// Empty for a file without a folder, in which case resolveRelative() yields the relative path
// itself, normalised.
std::string dirOf(const std::string& file) { return std::filesystem::path(file).parent_path().generic_string(); }

// A path written inside `file`, relative to that file's folder, as a path in the asset folders.
// It may not climb out of them.
std::string resolveRelative(const std::string& file, const std::string& rel) {
  if (rel.empty()) throw DataError(file + ": an empty file path");
  std::filesystem::path p(rel);
  if (p.is_absolute()) throw DataError(file + ": path '" + rel + "' must be relative to the file, not absolute");
  const std::filesystem::path base(dirOf(file));
  // Normalising first folds the inner "..", so only steps that really leave the root remain in
  // front. Inside "maps/a.tmj", "../tiles/t.tsj" becomes "tiles/t.tsj", while "../../t.tsj"
  // becomes "../t.tsj" and is refused.
  const std::string out = (base / p).lexically_normal().generic_string();
  if (!base.is_absolute() && (out == ".." || out.rfind("../", 0) == 0))
    throw DataError(file + ": path '" + rel + "' leads outside the asset folders");
  return out;
}

// Parse errors become DataErrors that carry the path, so callers have one kind of error to handle
// and the message names the file.
Json parseJsonText(const std::string& path, const std::string& text) {
  try {
    return parseJson(text);
  } catch (const Json::exception& e) {
    throw DataError(path + ": not valid JSON: " + e.what());
  }
}

std::string readTextFile(const std::string& path, const char* what) {
  std::string problem;
  // An empty `problem` after a failed read is reported as a file that was not found; otherwise its
  // text goes into the message.
  auto text = assets::readText(path, kMaxDataFileBytes, &problem);
  if (!text)
    throw DataError(path + ": " + what + (problem.empty() ? " not found in the asset folders" : ": " + problem));
  return std::move(*text);
}

Json readJsonFile(const std::string& path, const char* what) { return parseJsonText(path, readTextFile(path, what)); }

// The rooms of a stage share one tileset and a few object templates: each such file is parsed
// and checked once, and again only when its text changes (tools and tests rewrite files in
// place). The text is still read every time, so a changed or vanished file is always seen.
template <class T>
struct SharedFile {
  // The whole text the value was made from; comparing it is what tells whether the file changed.
  std::string text;
  T value;
};
template <class T>
std::map<std::string, SharedFile<T>>& sharedFiles() {
  static std::map<std::string, SharedFile<T>> files;
  return files;
}
template <class T, class Make>
const T& sharedFile(const std::string& key, std::string text, Make make) {
  auto& files = sharedFiles<T>();
  // The reference returned points into the map. Entries added under other keys leave it valid, but
  // a later call with the same key and new text overwrites the value behind it, so callers copy
  // what they need straight away.
  if (auto it = files.find(key); it != files.end() && it->second.text == text) return it->second.value;
  // Made before the slot is touched: if `make` throws, an earlier entry for this key stays whole
  // and no half-filled one is added.
  T value = make(text);
  SharedFile<T>& slot = files[key];
  slot.text = std::move(text);
  slot.value = std::move(value);
  return slot.value;
}

// Tiled property lists: [{"name": ..., "type": ..., "value": ...}].
struct Property {
  std::string type;
  Json value;
  std::string base;  // the file whose folder a "file" value is relative to
};
using Properties = std::map<std::string, Property>;

// An owner without "properties" gives an empty map. `where` only serves the messages.
Properties readProperties(const Json& owner, const std::string& file, const std::string& where) {
  Properties out;
  if (!owner.contains("properties")) return out;
  const Json& list = owner["properties"];
  if (!list.is_array()) throw DataError(file + ": " + where + ": \"properties\" must be an array");
  for (const Json& p : list) {
    if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("value"))
      throw DataError(file + ": " + where + ": a property needs a name and a value");
    if (p.contains("type") && !p["type"].is_string())
      throw DataError(file + ": " + where + ": a property's \"type\" must be a string");
    // A name listed twice keeps its last value. The type defaults to "string", and `file` is kept
    // so that a path in the value can be resolved later, even after properties of two files are
    // merged.
    out[p["name"].get<std::string>()] = Property{p.value("type", std::string("string")), p["value"], file};
  }
  return out;
}

// Keeps names and raw values only; the types and base files are dropped.
Json propertiesJson(const Properties& props) {
  Json j = Json::object();
  for (const auto& [k, p] : props) j[k] = p.value;
  return j;
}

// A whole number with magnitude up to `limit` (sizes pass tighter limits, so that products of
// sizes and positions stay inside an int).
int intField(const Json& j, const char* key, const std::string& file, const std::string& where, int fallback,
             bool required = false, double limit = 1e9) {
  // `required` concerns only a missing key. A value that is present but wrong throws either way,
  // so the fallback never hides bad data.
  if (!j.contains(key)) {
    if (required) throw DataError(file + ": " + where + ": \"" + key + "\" is missing");
    return fallback;
  }
  const Json& v = j[key];
  if (!v.is_number()) throw DataError(file + ": " + where + ": \"" + key + "\" must be a number");
  // Read as a double so that 16.0 passes as 16 while 16.5 is refused. The limit is checked before
  // the cast, since casting a double outside an int's range is undefined.
  const double d = v.get<double>();
  if (d != std::floor(d)) throw DataError(file + ": " + where + ": \"" + key + "\" must be a whole number");
  if (std::abs(d) > limit)
    throw DataError(file + ": " + where + ": \"" + key + "\" " + limits::rangeProblem(d, -limit, limit));
  return static_cast<int>(d);
}

double numField(const Json& j, const char* key, const std::string& file, const std::string& where, double fallback) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_number()) throw DataError(file + ": " + where + ": \"" + key + "\" must be a number");
  const double d = j[key].get<double>();
  // Pixels on the map: a stage's furthest corner is a few million pixels out at most.
  const std::string problem = limits::rangeProblem(d, -1e7, 1e7);
  if (!problem.empty()) throw DataError(file + ": " + where + ": \"" + key + "\" " + problem);
  return d;
}

// The spellings must match exactly, case included. Values that are not strings drop through to the
// same error as unknown words.
TileCollision collisionKind(const Property& p, const std::string& file, const std::string& where) {
  if (p.value.is_string()) {
    const std::string s = p.value.get<std::string>();
    if (s == "solid") return TileCollision::Solid;
    if (s == "oneway" || s == "one-way" || s == "one way") return TileCollision::OneWay;
    if (s == "none") return TileCollision::None;
  }
  throw DataError(file + ": " + where + ": collision " + jsonPreview(p.value) +
                  " is not \"solid\", \"oneway\" or \"none\"");
}

// Fills the TiledMapData it is given as it goes. A problem throws midway and leaves that data
// partly filled, so the result counts only when read() returns.
class MapReader {
 public:
  MapReader(const std::string& path, TiledMapData& out) : path_(path), out_(out) {}

  // The order matters: the tile size is the default for tilesets and sets the cell size of layers,
  // the anchor is used by toLocal(), and the tilesets must be in place before any tile id can be
  // looked up.
  void read(const Json& doc) {
    if (!doc.is_object()) fail("expected a Tiled map (a JSON object)");
    if (doc.contains("type") && doc["type"] != "map") fail("\"type\" is " + jsonPreview(doc["type"]) + ", not \"map\"");
    if (doc.value("orientation", std::string("orthogonal")) != "orthogonal")
      fail("only orthogonal maps are supported, this one is " + jsonPreview(doc["orientation"]));
    if (doc.value("infinite", false)) fail("infinite maps are not supported (untick Infinite in the map properties)");
    // Marked required, so the fallback given here is never used; a missing size is an error.
    out_.width = intField(doc, "width", path_, "map", 0, true, limits::kMapSide);
    out_.height = intField(doc, "height", path_, "map", 0, true, limits::kMapSide);
    out_.tileWidth = intField(doc, "tilewidth", path_, "map", 16, true, limits::kTileSide);
    out_.tileHeight = intField(doc, "tileheight", path_, "map", 16, true, limits::kTileSide);
    if (out_.width <= 0 || out_.height <= 0 || out_.tileWidth <= 0 || out_.tileHeight <= 0)
      fail("the map's size and tile size must be positive");
    const Properties mapProps = readProperties(doc, path_, "map");
    out_.properties = propertiesJson(mapProps);
    anchor_ = Vec2(static_cast<float>(numberProperty(mapProps, "anchorX", 0.0, "map")),
                   static_cast<float>(numberProperty(mapProps, "anchorY", 0.0, "map")));

    auto sets = std::make_shared<std::vector<Tileset>>();
    if (doc.contains("tilesets")) {
      if (!doc["tilesets"].is_array()) fail("\"tilesets\" must be an array");
      for (const Json& ts : doc["tilesets"]) sets->push_back(readTileset(ts));
    }
    // Sorted because MapTileLayer promises its tilesets by increasing first id, whatever order the
    // map lists them in.
    std::sort(sets->begin(), sets->end(), [](const Tileset& a, const Tileset& b) { return a.firstGid < b.firstGid; });
    // Every tile layer shares this one list, and each TileSource or lookup points into it, so it
    // is not changed from here on.
    out_.tilesets = sets;

    if (!doc.contains("layers") || !doc["layers"].is_array()) fail("\"layers\" is missing or not an array");
    readLayers(doc["layers"], Vec2(0.0f), "");
  }

 private:
  [[noreturn]] void fail(const std::string& what) const { throw DataError(path_ + ": " + what); }

  double numberProperty(const Properties& props, const std::string& name, double fallback,
                        const std::string& where) const {
    auto it = props.find(name);
    if (it == props.end()) return fallback;
    if (!it->second.value.is_number()) fail(where + ": property '" + name + "' must be a number");
    return it->second.value.get<double>();
  }

  // Map pixels (y down, from the map's top left) to the map object's frame (world units, y up).
  Vec2 toLocal(const Vec2& px) const {
    // The anchor is the map pixel that lands on the object's origin. With the anchor at (160,
    // 320), pixel (160, 304) gives x = 0 and y = 16 / kMapPixelsPerUnit: higher on the map is a
    // larger y in the world.
    return Vec2((px.x - anchor_.x) / kMapPixelsPerUnit, -(px.y - anchor_.y) / kMapPixelsPerUnit);
  }

  Tileset readTileset(const Json& ref) {
    if (!ref.is_object()) fail("a tileset entry must be an object");
    // The first id belongs to the map's entry, even when the rest of the tileset is in a file of
    // its own.
    const int first = intField(ref, "firstgid", path_, "tileset", 0, true);
    if (first <= 0) fail("tileset: \"firstgid\" must be 1 or more");
    Tileset t;
    if (ref.contains("source")) {
      if (!ref["source"].is_string()) fail("tileset: \"source\" must be a path");
      const std::string src = ref["source"].get<std::string>();
      const std::string file = resolveRelative(path_, src);
      // Caught before the file is read, so the message says how to export it instead of reporting
      // broken JSON.
      if (src.size() >= 4 && src.compare(src.size() - 4, 4, ".tsx") == 0)
        fail("tileset '" + src + "' is in XML; export it as JSON (.tsj)");
      // A tileset without its own tile size takes the map's, so that is part of the key.
      const std::string key = file + "@" + std::to_string(out_.tileWidth) + "x" + std::to_string(out_.tileHeight);
      try {
        // The assignment copies the shared tileset, so this map's copy can be changed freely.
        t = sharedFile<Tileset>(key, readTextFile(file, "tileset"), [&](const std::string& body) {
          const Json doc = parseJsonText(file, body);
          if (!doc.is_object()) throw DataError(file + ": expected a Tiled tileset (a JSON object)");
          return tilesetFields(doc, file);
        });
      } catch (const DataError& e) {
        fail(std::string("tileset: ") + e.what());  // named with the map that wants it
      }
    } else {
      t = tilesetFields(ref, path_);
    }
    // Set last and on this map's copy only: the same file may start at id 1 in one map and at 257
    // in another.
    t.firstGid = static_cast<std::uint32_t>(first);
    return t;
  }

  // A tileset's own fields, from the tileset file or the map's inline entry (`file` names it).
  Tileset tilesetFields(const Json& doc, const std::string& file) const {
    // Problems here are thrown with `file` in front and not through fail(), which would name the
    // map. For a tileset file, readTileset() adds the map's name around them.
    Tileset t;
    const std::string where = "tileset '" + doc.value("name", std::string("?")) + "'";
    t.name = doc.value("name", std::string());
    t.tileWidth = intField(doc, "tilewidth", file, where, out_.tileWidth, false, limits::kTileSide);
    t.tileHeight = intField(doc, "tileheight", file, where, out_.tileHeight, false, limits::kTileSide);
    t.columns = intField(doc, "columns", file, where, 0, false, limits::kImageSide);
    // 0 stands for an unstated count; readTileLayer() then skips its check for ids past the end.
    t.tileCount = intField(doc, "tilecount", file, where, 0, false, limits::kImageSide * limits::kImageSide);
    t.margin = intField(doc, "margin", file, where, 0, false, limits::kImageSide);
    t.spacing = intField(doc, "spacing", file, where, 0, false, limits::kImageSide);
    if (doc.contains("image")) {
      if (!doc["image"].is_string()) throw DataError(file + ": " + where + ": \"image\" must be a path");
      t.image = resolveRelative(file, doc["image"].get<std::string>());
    }
    const Properties setProps = readProperties(doc, file, where);
    // The set's own kind replaces the Solid default; kinds given on single tiles below go into
    // `collisions`, which collisionOf() asks first.
    if (auto it = setProps.find("collision"); it != setProps.end())
      t.defaultCollision = collisionKind(it->second, file, where);
    if (doc.contains("tiles")) {
      if (!doc["tiles"].is_array()) throw DataError(file + ": " + where + ": \"tiles\" must be an array");
      for (const Json& tile : doc["tiles"]) {
        // Tiles are listed only when they have something of their own to say, so the id, and not
        // the position in the array, tells which tile is meant.
        const int id = intField(tile, "id", file, where + ": tile", 0, true);
        const std::string tw = where + ": tile " + std::to_string(id);
        const Properties props = readProperties(tile, file, tw);
        if (auto it = props.find("collision"); it != props.end())
          t.collisions[id] = collisionKind(it->second, file, tw);
        if (auto it = props.find("sprite"); it != props.end()) {
          if (!it->second.value.is_string()) throw DataError(file + ": " + tw + ": property 'sprite' must be a string");
          // An empty "sprite" counts as none and leaves no entry.
          if (!it->second.value.get<std::string>().empty()) t.sprites[id] = it->second.value.get<std::string>();
        }
        // For a collection of single images. The path is relative to the tileset's file, and a
        // missing image size falls back to the set's tile size.
        if (tile.contains("image") && tile["image"].is_string())
          t.tileImages[id] =
              Tileset::TileImage{resolveRelative(file, tile["image"].get<std::string>()),
                                 intField(tile, "imagewidth", file, tw, t.tileWidth, false, limits::kImageSide),
                                 intField(tile, "imageheight", file, tw, t.tileHeight, false, limits::kImageSide)};
      }
    }
    return t;
  }

  // Calls itself for groups. The offset is passed by value and grows on the way down without
  // affecting siblings: a layer with offsetx 16 in a group with offsetx 32 is placed at 48 pixels.
  // The parent path grows the same way, for example "stage/enemies".
  void readLayers(const Json& layers, Vec2 offset, const std::string& parentPath) {
    for (const Json& layer : layers) {
      if (!layer.is_object()) fail("a layer must be an object");
      const std::string name = layer.value("name", std::string());
      const std::string where = "layer '" + (parentPath.empty() ? name : parentPath + "/" + name) + "'";
      const Vec2 off = offset + Vec2(static_cast<float>(numField(layer, "offsetx", path_, where, 0.0)),
                                     static_cast<float>(numField(layer, "offsety", path_, where, 0.0)));
      const std::string type = layer.value("type", std::string());
      if (type == "tilelayer") readTileLayer(layer, off, where);
      else if (type == "objectgroup")
        readObjectLayer(layer, off, where, parentPath.empty() ? name : parentPath + "/" + name);
      else if (type == "group") {
        if (!layer.contains("layers") || !layer["layers"].is_array()) fail(where + ": a group needs \"layers\"");
        readLayers(layer["layers"], off, parentPath.empty() ? name : parentPath + "/" + name);
      } else if (type != "imagelayer") {
        // Image layers are passed over quietly; a type that is not known is an error, so that
        // content is not lost unnoticed.
        fail(where + ": unknown layer type " + jsonPreview(layer.value("type", Json(""))));
      }
    }
  }

  // Returns the ids as stored, flip bits included, one for each cell. Only plain lists are read,
  // either a JSON array or comma-separated text.
  std::vector<std::uint32_t> readTileData(const Json& layer, const std::string& where, int w, int h) {
    if (layer.contains("chunks")) fail(where + ": chunked (infinite) tile data is not supported");
    if (layer.value("encoding", std::string("csv")) != "csv")
      fail(where + ": tile data is " + jsonPreview(layer["encoding"]) + "; save the map with CSV tile layer format");
    if (layer.contains("compression") && layer["compression"] != Json(""))
      fail(where + ": compressed tile data is not supported; save the map with CSV tile layer format");
    if (!layer.contains("data")) fail(where + ": \"data\" is missing");
    std::vector<std::uint32_t> raw;
    const Json& d = layer["data"];
    auto push = [&](double v) {
      // The range is that of a full 32-bit number because flip bits are still in place: tile 5
      // flipped horizontally is 0x80000005, or 2147483653. Written as a negated test, it also
      // refuses NaN.
      if (!(v >= 0.0 && v <= 4294967295.0) || v != std::floor(v))
        fail(where + ": tile data holds " + std::to_string(v) + ", not a tile id");
      raw.push_back(static_cast<std::uint32_t>(v));
    };
    if (d.is_array()) {
      for (const Json& v : d) {
        if (!v.is_number()) fail(where + ": tile data must be numbers");
        push(v.get<double>());
      }
    } else if (d.is_string()) {
      std::stringstream ss(d.get<std::string>());
      std::string cell;
      while (std::getline(ss, cell, ',')) {
        const auto a = cell.find_first_not_of(" \t\r\n"), b = cell.find_last_not_of(" \t\r\n");
        // Blank pieces, such as those left by a trailing comma or line break, are skipped; if a
        // cell was really left out, the count check below finds it.
        if (a == std::string::npos) continue;
        try {
          size_t used = 0;
          const std::string s = cell.substr(a, b - a + 1);
          const unsigned long long v = std::stoull(s, &used);
          // stoull() stops quietly at the first character that is not a digit: of "12x" it uses 2
          // characters out of 3, which is refused here. It also accepts "-1" and wraps it to a
          // huge number, which push() turns down.
          if (used != s.size()) throw std::invalid_argument(s);
          // A double holds whole numbers exactly up to 2^53, so no 32-bit id is altered by the
          // detour.
          push(static_cast<double>(v));
        } catch (const std::exception&) {
          fail(where + ": '" + cell + "' in the tile data is not a tile id");
        }
      }
    } else {
      fail(where + ": \"data\" must be an array of tile ids");
    }
    // The count must be exact, since cells are found by row * width + column and
    // MapTileLayer::at() checks only the column and row.
    if (raw.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
      fail(where + ": " + std::to_string(raw.size()) + " tiles, expected " + std::to_string(w) + " x " +
           std::to_string(h) + " = " + std::to_string(w * h));
    return raw;
  }

  // A missing property takes the layer called `fallbackName`, or layer 0 when no layer has that
  // name. A property that is present must be right: an integer from 0 to 31 or a known layer name.
  int layerProperty(const Properties& props, const std::string& key, const char* fallbackName,
                    const std::string& where) const {
    auto it = props.find(key);
    if (it == props.end()) {
      const int n = layers::byName(fallbackName);
      return n >= 0 ? n : 0;
    }
    const Json& v = it->second.value;
    // Stays -1 for values of other kinds, such as 2.5 or true, so they end in the error below.
    int n = -1;
    if (v.is_number_integer()) n = v.get<int>();
    else if (v.is_string()) n = layers::byName(v.get<std::string>());
    if (n < 0 || n > 31) fail(where + ": property '" + key + "': " + jsonPreview(v) + " is not a physics layer");
    return n;
  }

  std::string stringProperty(const Properties& props, const std::string& key, const std::string& fallback,
                             const std::string& where) const {
    auto it = props.find(key);
    if (it == props.end()) return fallback;
    if (!it->second.value.is_string()) fail(where + ": property '" + key + "' must be a string");
    return it->second.value.get<std::string>();
  }

  // Splits each stored id into tile and flips, checks it against the tilesets, and marks the cell
  // in a solid or a one-way mask. The masks then become terrain loops and platforms, while the
  // layer itself is kept for drawing whether or not it collides.
  void readTileLayer(const Json& layer, Vec2 offsetPx, const std::string& where) {
    MapTileLayer tl;
    tl.name = layer.value("name", std::string());
    tl.width = intField(layer, "width", path_, where, out_.width, false, limits::kMapSide);
    tl.height = intField(layer, "height", path_, where, out_.height, false, limits::kMapSide);
    if (tl.width <= 0 || tl.height <= 0) fail(where + ": the layer's size must be positive");
    tl.opacity = static_cast<float>(numField(layer, "opacity", path_, where, 1.0));
    tl.visible = layer.value("visible", true);
    tl.tileSize = Vec2(static_cast<float>(out_.tileWidth), static_cast<float>(out_.tileHeight)) / kMapPixelsPerUnit;
    // The offset is in pixels, but the layer's own "x" and "y" count tiles, so they are multiplied
    // up before being added.
    const Vec2 posPx =
        offsetPx +
        Vec2(static_cast<float>(intField(layer, "x", path_, where, 0, false, limits::kMapSide) * out_.tileWidth),
             static_cast<float>(intField(layer, "y", path_, where, 0, false, limits::kMapSide) * out_.tileHeight));
    tl.origin = toLocal(posPx);
    tl.tilesets = out_.tilesets;
    const Properties props = readProperties(layer, path_, where);
    tl.properties = propertiesJson(props);

    const std::vector<std::uint32_t> raw = readTileData(layer, where, tl.width, tl.height);
    tl.gids.resize(raw.size());
    tl.flips.resize(raw.size());
    // Cells left at 0 in both masks, such as empty ones and tiles of kind None, take no part in
    // collisions.
    std::vector<std::uint8_t> solid(raw.size(), 0), oneWay(raw.size(), 0);
    for (size_t i = 0; i < raw.size(); ++i) {
      // For 0x80000005 the id is 5 and the top four bits are 8, which is kTileFlipHorizontal.
      const std::uint32_t gid = raw[i] & ~kFlagBits;
      tl.gids[i] = gid;
      tl.flips[i] = static_cast<std::uint8_t>(raw[i] >> 28);
      if (gid == 0) continue;
      const Tileset* ts = tilesetOf(*out_.tilesets, gid);
      // Rows are stored one after another: in a layer 10 wide, index 23 is column 3 of row 2.
      const int col = static_cast<int>(i) % tl.width, row = static_cast<int>(i) / tl.width;
      const std::string cell = where + ": tile " + std::to_string(gid) + " at column " + std::to_string(col) +
                               ", row " + std::to_string(row);
      if (!ts) fail(cell + " belongs to no tileset");
      // Ids inside a set count from 0: with a first id of 101, global id 105 is local tile 4.
      const int local = static_cast<int>(gid - ts->firstGid);
      if (ts->tileCount > 0 && local >= ts->tileCount)
        fail(cell + " is past the end of tileset '" + ts->name + "' (" + std::to_string(ts->tileCount) + " tiles)");
      const TileCollision kind = ts->collisionOf(local);
      solid[i] = kind == TileCollision::Solid;
      oneWay[i] = kind == TileCollision::OneWay;
    }

    auto colProp = props.find("collision");
    // Colliding is the default; only an explicit false turns it off. The tiles above are checked
    // in both cases.
    const bool collide = colProp == props.end() || colProp->second.value != Json(false);
    if (colProp != props.end() && !colProp->second.value.is_boolean())
      fail(where + ": property 'collision' must be true or false");
    if (collide) {
      auto fr = props.find("friction");
      // One value for the whole layer, used for its terrain and its one-way platforms alike.
      float friction = 0.4f;
      if (fr != props.end()) {
        if (!fr->second.value.is_number() || fr->second.value.get<double>() < 0.0)
          fail(where + ": property 'friction' must be a number of 0 or more");
        friction = fr->second.value.get<float>();
      }
      const Vec2 ts = tl.tileSize;
      TiledMapData::Terrain terrain;
      terrain.name = tl.name;
      terrain.layer = layerProperty(props, "layer", "Terrain", where);
      terrain.tag = stringProperty(props, "tag", "Untagged", where);
      terrain.friction = friction;
      for (const auto& loop : tiles::solidOutlines(solid, tl.width, tl.height)) {
        std::vector<Vec2> pts;
        for (const tiles::Corner& c : loop)
          pts.push_back(tl.origin + Vec2(static_cast<float>(c.x) * ts.x, static_cast<float>(c.y) * ts.y));
        terrain.loops.push_back(std::move(pts));
      }
      // A layer without solid tiles adds no terrain at all, though its platforms are still made.
      if (!terrain.loops.empty()) out_.terrain.push_back(std::move(terrain));
      const int platLayer = layerProperty(props, "oneWayLayer", "Platform", where);
      const std::string platTag = stringProperty(props, "oneWayTag", "Untagged", where);
      int n = 0;
      for (const tiles::Run& r : tiles::horizontalRuns(oneWay, tl.width, tl.height)) {
        TiledMapData::Platform p;
        p.name = tl.name + " platform " + std::to_string(++n);
        p.layer = platLayer;
        p.tag = platTag;
        p.friction = friction;
        // Both ends are inclusive: columns 2 to 4 are 3 wide, with the centre 2 + 1.5 = 3.5 cells
        // from the left. In row 1 the centre is 1.5 cells down.
        const float cols = static_cast<float>(r.last - r.first + 1);
        p.size = Vec2(cols * ts.x, ts.y);
        p.centre = tl.origin +
                   Vec2((static_cast<float>(r.first) + cols * 0.5f) * ts.x, -(static_cast<float>(r.row) + 0.5f) * ts.y);
        out_.platforms.push_back(p);
      }
    }
    // Moved only now, since the colliders above still read its name, origin and cell size.
    out_.tileLayers.push_back(std::move(tl));
  }

  // An object merged with its Tiled template (.tj): the object's own values win, properties
  // merge by name.
  std::pair<Json, Properties> mergedObject(const Json& obj, const std::string& where) {
    if (!obj.contains("template")) return {obj, readProperties(obj, path_, where)};
    if (!obj["template"].is_string()) fail(where + ": \"template\" must be a path to a .tj file");
    const std::string file = resolveRelative(path_, obj["template"].get<std::string>());
    // The template's own problems name the map and the object that placed it too.
    const Json* tjp = nullptr;
    Properties props;
    try {
      const Json& tj = sharedFile<Json>(file, readTextFile(file, "object template"),
                                        [&](const std::string& body) { return parseJsonText(file, body); });
      if (!tj.is_object() || !tj.contains("object") || !tj["object"].is_object())
        throw DataError(file + ": expected a Tiled object template with an \"object\"");
      // Read with the template's own path, so a "file" value written in the template stays
      // relative to the template's folder and not to the map's.
      props = readProperties(tj["object"], file, "object");
      tjp = &tj;
    } catch (const DataError& e) {
      fail(where + ": its template: " + e.what());
    }
    // A copy, so the overrides below do not leak into the shared template that other objects use.
    Json merged = (*tjp)["object"];
    for (auto it = obj.begin(); it != obj.end(); ++it)
      if (it.key() != "template" && it.key() != "properties") merged[it.key()] = it.value();
    for (auto& [k, v] : readProperties(obj, path_, where)) props[k] = v;
    return {merged, props};
  }

  // Turns a property into the JSON value that goes into the node: colours become arrays, file
  // paths are resolved, text that looks like JSON is parsed, and the rest passes unchanged.
  Json propertyValue(const std::string& name, const Property& p, const std::string& where) const {
    if (p.type == "color") {
      // Tiled writes #AARRGGBB (or #RRGGBB).
      const std::string s = p.value.is_string() ? p.value.get<std::string>() : "";
      auto hex = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
      try {
        // Alpha comes first in the text but last in the array: "#80FF0000" gives [1, 0, 0, 0.502].
        // When stoi() throws on bad digits, the empty catch leads on to the error below.
        if (s.size() == 9 && s[0] == '#') return Json::array({hex(3), hex(5), hex(7), hex(1)});
        if (s.size() == 7 && s[0] == '#') return Json::array({hex(1), hex(3), hex(5), 1.0f});
      } catch (const std::exception&) {
      }
      fail(where + ": property '" + name + "': " + jsonPreview(p.value) + " is not a colour");
    }
    if (p.type == "object") fail(where + ": property '" + name + "': object references are not supported");
    if (p.type == "file" && p.value.is_string()) return Json(resolveRelative(p.base, p.value.get<std::string>()));
    if (p.value.is_string()) {
      const std::string s = p.value.get<std::string>();
      const auto first = s.find_first_not_of(" \t\r\n");
      // Lets a text property carry a list or an object: "[1, 2]" becomes an array, while "hello"
      // stays text. Once a value opens like JSON it must parse; it is not quietly kept as text.
      if (first != std::string::npos && (s[first] == '[' || s[first] == '{')) {
        try {
          return parseJson(s);
        } catch (const Json::exception&) {
          fail(where + ": property '" + name + "': " + jsonPreview(p.value) + " is not valid JSON");
        }
      }
    }
    return p.value;
  }

  // Turns each object into a node like those in the game's own data: its template, position,
  // rotation and settings. The node is checked here and only stored; buildTiledMap() creates the
  // objects later.
  void readObjectLayer(const Json& layer, Vec2 offsetPx, const std::string& where, const std::string& layerPath) {
    if (!layer.contains("objects")) return;
    if (!layer["objects"].is_array()) fail(where + ": \"objects\" must be an array");
    for (const Json& raw : layer["objects"]) {
      if (!raw.is_object()) fail(where + ": an object must be a JSON object");
      // Ids are put in the messages because names may be missing or repeated.
      const std::string ow = where + ": object " + std::to_string(intField(raw, "id", path_, where, 0));
      auto [obj, props] = mergedObject(raw, ow);

      std::string kind;
      if (obj.contains("class") && obj["class"].is_string()) kind = obj["class"].get<std::string>();
      // "type" is asked only when "class" is missing, empty or not a string.
      if (kind.empty() && obj.contains("type") && obj["type"].is_string()) kind = obj["type"].get<std::string>();
      std::string tpl;
      if (auto it = props.find("template"); it != props.end()) {
        if (!it->second.value.is_string()) fail(ow + ": property 'template' must be a path");
        // A "file" value is relative to the folder of the file it was written in; other text is
        // taken as it stands. An explicit template wins over the object's class.
        tpl = it->second.type == "file" ? resolveRelative(it->second.base, it->second.value.get<std::string>())
                                        : it->second.value.get<std::string>();
        // Removed because it is dealt with; the property loop below would reject it as an unknown
        // name.
        props.erase(it);
      } else if (!kind.empty()) {
        const bool hasSuffix = kind.size() > 5 && kind.compare(kind.size() - 5, 5, ".json") == 0;
        // Class "Slime" means "templates/Slime.json", while "enemies/bat.json" is already a path
        // and is used unchanged.
        tpl = hasSuffix ? kind : "templates/" + kind + ".json";
      }

      // Where the object sits: a point's point, or the centre of its box (tile objects hang
      // from their bottom-left corner), turned with it.
      const double x = numField(obj, "x", path_, ow, 0.0), y = numField(obj, "y", path_, ow, 0.0);
      const double w = numField(obj, "width", path_, ow, 0.0), h = numField(obj, "height", path_, ow, 0.0);
      const double rot = numField(obj, "rotation", path_, ow, 0.0);
      const bool isTile = obj.contains("gid");
      // Polygons and polylines count as points: only their x and y are used, not their outlines.
      const bool isPoint = obj.value("point", false) || obj.contains("polygon") || obj.contains("polyline");
      std::uint32_t gidRaw = 0;
      if (isTile) {
        if (!obj["gid"].is_number_unsigned() && !obj["gid"].is_number_integer())
          fail(ow + ": \"gid\" must be a tile id");
        gidRaw = static_cast<std::uint32_t>(obj["gid"].get<std::uint64_t>());
      }
      double cx = x, cy = y;
      if (!isPoint) {
        // From the object's corner to its centre before turning. Tile objects extend upwards from
        // their corner, hence the negative half height on a y-down map.
        const double hx = w * 0.5, hy = isTile ? -h * 0.5 : h * 0.5;
        const double a = rot * 3.14159265358979323846 / 180.0;  // clockwise on a y-down map
        // Tiled turns an object about its corner, so the centre moves with it. A 32 x 16 box at
        // (100, 50) turned by 90 degrees has its centre at (100 - 8, 50 + 16) = (92, 66).
        cx = x + hx * std::cos(a) - hy * std::sin(a);
        cy = y + hx * std::sin(a) + hy * std::cos(a);
      }
      const Vec2 local = toLocal(offsetPx + Vec2(static_cast<float>(cx), static_cast<float>(cy)));
      // The horizontal flip bit of a tile object means it faces left; the other flip bits are not
      // used for objects.
      const bool facingLeft = (gidRaw & 0x80000000u) != 0;
      // World angles turn counter-clockwise; a mirrored object turns the other way in its own.
      const float z = facingLeft ? static_cast<float>(rot) : static_cast<float>(-rot);

      Json node = Json::object();
      const std::string name = obj.value("name", std::string());
      // An unnamed object with a template gets no name here; one without a template is named after
      // its id.
      if (!name.empty()) node["name"] = name;
      else if (tpl.empty()) node["name"] = "Object " + std::to_string(intField(obj, "id", path_, ow, 0));
      if (!tpl.empty()) node["template"] = tpl;
      node["position"] = Json::array({local.x, local.y});
      // Mirroring is written as a half turn about y. A rotation of 30 gives [0, 0, -30], or [0,
      // 180, 30] when mirrored. With neither a turn nor a flip the key is left out; the -0.0 that
      // comes from negating 0 compares equal to 0.
      if (z != 0.0f || facingLeft) node["rotation"] = Json::array({0.0f, facingLeft ? 180.0f : 0.0f, z});
      Json set = Json::object();
      for (const auto& [pname, p] : props) {
        // Skipped before its value is converted, so a note may hold anything.
        if (isComment(pname)) continue;
        const Json value = propertyValue(pname, p, ow);
        // These three are fields of the node itself; names with a dot address a component's field
        // and are gathered under "set".
        if (pname == "tag" || pname == "layer" || pname == "active") {
          node[pname] = value;
        } else if (pname.find('.') != std::string::npos) {
          if (tpl.empty())
            fail(ow + ": property '" + pname + "': the object has no template whose fields it could set");
          set[pname] = value;
        } else {
          // Refusing unknown names makes a misspelt property show up at once instead of having no
          // effect.
          fail(ow + ": property '" + pname + "' is neither \"Component.field\" nor template, tag, layer or active");
        }
      }
      if (!set.empty()) node["set"] = set;
      // Done while the map's path and the layer are still known, and before the node is kept.
      validateNode(node, path_, layerPath);
      out_.objects.push_back(std::move(node));
    }
  }

  std::string path_;
  TiledMapData& out_;
  // In map pixels; (0, 0), the map's top left, unless the map sets anchorX or anchorY.
  Vec2 anchor_{0.0f};
};

// Whole maps by path. Unlike the shared files above, an entry is not compared with its file again:
// it stands until clearCache().
std::map<std::string, std::shared_ptr<const TiledMapData>>& cache() {
  static std::map<std::string, std::shared_ptr<const TiledMapData>> c;
  return c;
}
// Paths of the maps being read now, the innermost last.
std::vector<std::string>& loading() {
  static std::vector<std::string> l;
  return l;
}

}  // namespace

std::shared_ptr<const TiledMapData> TiledMapData::fromJson(const Json& doc, const std::string& path) {
  // Checking an object's template can load the map that the template holds, which comes back here
  // while the outer map is unfinished. get() stores a map only once it is complete, so without
  // this test a map that places itself would recurse without end.
  if (std::find(loading().begin(), loading().end(), path) != loading().end())
    throw DataError(path + ": the map places itself (one of its objects' templates holds this map)");
  loading().push_back(path);
  auto data = std::make_shared<TiledMapData>();
  data->path = path;
  // The inner try turns JSON type errors into DataErrors with the path. The outer one sees every
  // exception, the converted ones included, to keep the loading list right.
  try {
    try {
      MapReader(path, *data).read(doc);
    } catch (const Json::exception& e) {
      throw DataError(path + ": malformed map: " + e.what());
    }
  } catch (...) {
    // If the path stayed listed after a failure, the next attempt to read this map would be
    // refused as placing itself.
    loading().pop_back();
    throw;
  }
  loading().pop_back();
  return data;
}

// Reads the file anew each time and neither asks nor fills the map cache; get() does both.
std::shared_ptr<const TiledMapData> TiledMapData::load(const std::string& path) {
  return fromJson(readJsonFile(path, "map"), path);
}

std::shared_ptr<const TiledMapData> TiledMapData::get(const std::string& path) {
  auto it = cache().find(path);
  if (it != cache().end()) return it->second;
  auto data = load(path);
  // Reached only when loading succeeded, so a map that failed is tried again at the next call.
  cache()[path] = data;
  return data;
}

// Drops the shared tilesets and object templates as well as the maps. Data that someone still
// holds through a shared_ptr stays alive.
void TiledMapData::clearCache() {
  cache().clear();
  sharedFiles<Tileset>().clear();
  sharedFiles<Json>().clear();
}

void FieldTraits<TiledMapRef>::read(const Json& j, TiledMapRef& out, RefResolver&) {
  // The map is loaded while the field is being read, so a bad map is reported there and not when
  // the object is created. Components naming the same path share one TiledMapData.
  readAssetRef(j, out, "a map path (.tmj)", [](TiledMapRef& r) { r.data = TiledMapData::get(r.path); });
}

}  // namespace qb
