// A map's visible tile layers are drawn with the atlas pictures its tileset names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/render/TileLayer.h"
#include "engine/tiled/RegisterTiled.h"
#include "engine/tiled/TiledMap.h"
#include "engine/tiled/TiledMapData.h"
#include "tests/support/TestSupport.h"

namespace qb {
namespace {

using Json = nlohmann::json;

// Writes a tileset and a room into a temporary folder, lets a TiledMap component build the room,
// then looks at the TileLayer children it made.
TEST(MapDrawTest, VisibleTileLayersBecomeTileGridsWithTheTilesetsSprites) {
  auto& r = ComponentRegistry::global();
  registerPhysicsComponents(r);
  registerTiledComponents(r);
  const std::string dir = test::makeTempDir("mapdraw");
  assets::setRoots({dir});
  // The paths here are relative, so a map kept from another test's folder could otherwise answer
  // for the same name.
  TiledMapData::clearCache();
  auto write = [&](const std::string& rel, const Json& j) {
    std::filesystem::create_directories(std::filesystem::path(dir + "/" + rel).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before anything loads it.
    std::ofstream(dir + "/" + rel) << j.dump();
  };
  auto sprite = [](const char* ref) { return Json::array({{{"name", "sprite"}, {"type", "string"}, {"value", ref}}}); };
  // The map gives this tileset firstgid 1, so gid 1 is tile id 0 with tiles/floor:0, and gid 2 is
  // id 1 with tiles/moss:2.
  write("tilesets/t.tsj", {{"type", "tileset"},
                           {"name", "t"},
                           {"tilewidth", 16},
                           {"tileheight", 16},
                           {"tilecount", 2},
                           {"columns", 2},
                           {"image", "t.png"},
                           {"imagewidth", 32},
                           {"imageheight", 16},
                           {"tiles", Json::array({{{"id", 0}, {"properties", sprite("tiles/floor:0")}},
                                                  {{"id", 1}, {"properties", sprite("tiles/moss:2")}}})}});
  auto layer = [](const char* name, bool visible, std::vector<std::uint32_t> data) {
    return Json{{"type", "tilelayer"}, {"name", name}, {"id", 1}, {"width", 3},
                {"height", 2},         {"x", 0},       {"y", 0},  {"opacity", 1},
                {"visible", visible},  {"data", data}};
  };
  // Ground holds an empty cell and, first in its second row, 0x80000001: gid 1 with the horizontal
  // flip in its top bit. Hidden is full of tiles, so it would show up as a second grid if
  // visibility were ignored.
  write("rooms/r.tmj", {{"type", "map"},
                        {"version", "1.8"},
                        {"orientation", "orthogonal"},
                        {"renderorder", "right-down"},
                        {"width", 3},
                        {"height", 2},
                        {"tilewidth", 16},
                        {"tileheight", 16},
                        {"infinite", false},
                        {"tilesets", Json::array({{{"firstgid", 1}, {"source", "../tilesets/t.tsj"}}})},
                        {"layers", Json::array({layer("Ground", true, {1, 0, 2, 0x80000001u, 0, 0}),
                                                layer("Hidden", false, {1, 1, 1, 1, 1, 1})})}});
  World w;
  PhysicsWorld physics(w);
  w.addSubsystem(&physics);
  GameObject& room = w.createObject("room");
  room.setActive(false);  // the map builds at its creation call, which waits for activation
  auto& m = room.addComponent<TiledMap>();
  // Both fields must be filled while the room is still inactive, because activating it starts the
  // build.
  m.map.path = "rooms/r.tmj";
  m.map.data = TiledMapData::get("rooms/r.tmj");
  room.setActive(true);
  std::vector<TileLayer*> grids;
  for (Transform* c : room.transform().children())
    if (auto* t = c->gameObject().getComponent<TileLayer>()) grids.push_back(t);
  // An ASSERT, since grids[0] is read next and must exist.
  ASSERT_EQ(grids.size(), 1u) << "hidden layers still collide but are not drawn";
  const TileLayer& g = *grids[0];
  EXPECT_EQ(g.gameObject().name(), "Ground");
  EXPECT_EQ(g.width, 3);
  EXPECT_EQ(g.height, 2);
  // 16 pixels at 40 pixels to the world unit.
  EXPECT_FLOAT_EQ(g.tileSize, 0.4f);
  EXPECT_EQ(g.tiles()[0].text(), "tiles/floor:0");
  EXPECT_TRUE(g.tiles()[1].empty());
  EXPECT_EQ(g.tiles()[2].text(), "tiles/moss:2");
  // Index 3 is column 0 of row 1. The same reference as cell 0 shows that the flip bit was removed
  // before the tile was looked up.
  EXPECT_EQ(g.tiles()[3].text(), "tiles/floor:0");
  EXPECT_EQ(g.flips[3], TileLayer::FlipX) << "the editor's horizontal flip carries over";
  EXPECT_EQ(g.flips[0], 0);
  // The roots are shared by the whole program, so later tests need the default ones back.
  assets::setRoots(assets::defaultRoots(""));
}

}  // namespace
}  // namespace qb
