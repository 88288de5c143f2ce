// Fuzzes the Tiled map reader: a map (its tilesets inline), or, when the input says it is a
// tileset, a tileset file read through a small fixed map.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/Template.h"
#include "engine/tiled/TiledMapData.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The initialiser of a function-local static runs once, so the folders are made and the asset root
// is set on the first input only. The process id in the path keeps fuzzers running side by side
// from overwriting each other's files.
const std::string& root() {
  static const std::string r = [] {
    std::string d = std::filesystem::temp_directory_path().string() + "/qb-fuzz-tiled-" + std::to_string(::getpid());
    std::filesystem::create_directories(d + "/rooms");
    std::filesystem::create_directories(d + "/tilesets");
    qb::assets::setRoots({d});
    return d;
  }();
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = root();
  auto j = qb::fuzz::json(data, size);
  if (!j) return 0;
  // Every input reuses the same file names, so what an earlier input left cached under them must
  // go first.
  qb::Template::clearCache();
  qb::TiledMapData::clearCache();
  // `value` throws on anything but an object, so is_object has to be tested first. A missing type
  // reads as null and takes the map path.
  if (j->is_object() && j->value("type", nlohmann::json()) == "tileset") {
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // map below refers to it.
    std::ofstream(dir + "/tilesets/fuzz.tsj", std::ios::trunc) << j->dump();
    const nlohmann::json map = {
        {"type", "map"},
        {"orientation", "orthogonal"},
        {"width", 2},
        {"height", 1},
        {"tilewidth", 16},
        {"tileheight", 16},
        {"tilesets", {{{"firstgid", 1}, {"source", "../tilesets/fuzz.tsj"}}}},
        {"layers", {{{"type", "tilelayer"}, {"name", "Ground"}, {"width", 2}, {"height", 1}, {"data", {1, 2}}}}}};
    qb::fuzz::expectAcceptedOrRefused("tilesets/fuzz.tsj", [&] { qb::TiledMapData::fromJson(map, "rooms/fuzz.tmj"); });
    return 0;
  }
  qb::fuzz::expectAcceptedOrRefused("rooms/fuzz.tmj", [&] { qb::TiledMapData::fromJson(*j, "rooms/fuzz.tmj"); });
  return 0;
}
