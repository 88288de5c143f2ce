// Tiled maps written by the test: tile layers to drawable grids and merged colliders, objects to
// template copies with overrides, and the one message a bad map gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/DataError.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PlatformEffector.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tiled/RegisterTiled.h"
#include "engine/tiled/TiledMap.h"
#include "tests/support/TestSupport.h"

namespace qb {
namespace {

using Json = nlohmann::json;

// The component that map objects place and override. Its three fields cover a number, a string and
// a vector, each with a default, so a test can tell a value that came from a map or template from
// one left alone.
class Thing : public Component {
 public:
  float speed = 1.0f;
  std::string label;
  Vec2 size{0.0f};
};

// A layer as Tiled writes it.
Json tileLayer(const std::string& name, int w, int h, std::vector<std::uint32_t> data, Json props = Json::array()) {
  // The tiles run row by row from the top left. Their count isn't compared with w * h, which lets
  // the tests of bad maps pass a layer that is too short.
  Json l = {{"type", "tilelayer"}, {"name", name},    {"id", 1},     {"width", w}, {"height", h}, {"x", 0}, {"y", 0},
            {"opacity", 1},        {"visible", true}, {"data", data}};
  // The key is left out altogether when there are no properties.
  if (!props.empty()) l["properties"] = props;
  return l;
}
// The offset is in pixels and shifts every object of the layer.
Json objectLayer(const std::string& name, Json objects, int offsetx = 0) {
  return {{"type", "objectgroup"}, {"name", name}, {"id", 2}, {"draworder", "topdown"}, {"opacity", 1},
          {"visible", true},       {"x", 0},       {"y", 0},  {"offsetx", offsetx},     {"offsety", 0},
          {"objects", objects}};
}
Json prop(const std::string& name, const std::string& type, Json value) {
  return {{"name", name}, {"type", type}, {"value", value}};
}
// A complete, valid map of 16 pixel tiles using the tileset from SetUp. Its firstgid is 1, so a
// gid in a test's data is the tile id plus one, and 0 is an empty cell.
Json map(int w, int h, Json layers, Json extra = Json::object()) {
  Json m = {{"type", "map"},
            {"version", "1.8"},
            {"tiledversion", "1.8.2"},
            {"orientation", "orthogonal"},
            {"renderorder", "right-down"},
            {"width", w},
            {"height", h},
            {"tilewidth", 16},
            {"tileheight", 16},
            {"infinite", false},
            {"nextlayerid", 3},
            {"nextobjectid", 20},
            {"compressionlevel", -1},
            {"tilesets", Json::array({{{"firstgid", 1}, {"source", "../tilesets/tiles.tsj"}}})},
            {"layers", layers}};
  // Applied last, so a key in extra replaces the default of that name, as the tests that swap the
  // tileset need, and a new key such as properties is added.
  for (auto it = extra.begin(); it != extra.end(); ++it) m[it.key()] = it.value();
  return m;
}

class TiledMapTest : public ::testing::Test {
 protected:
  // Runs once for all tests here, because the registry is global and outlives each test's own
  // fixture.
  static void SetUpTestSuite() {
    auto& r = ComponentRegistry::global();
    registerPhysicsComponents(r);
    registerTiledComponents(r);
    // These names are what the tests' properties use: Thing.speed sets the field speed of the
    // component Thing.
    r.add<Thing>("Thing").field("speed", &Thing::speed).field("label", &Thing::label).field("size", &Thing::size);
  }
  void SetUp() override {
    dir = test::makeTempDir("tiled");
    assets::setRoots({dir});
    // Each test writes its own files under the same relative names, so nothing cached from an
    // earlier one may stay.
    Template::clearCache();
    TiledMapData::clearCache();
    world.addSubsystem(&physics);
    physics.setGravity(Vec2(0.0f, -9.81f));
    // An object of type Thing resolves to this file by name. The speed of 1 is what an object
    // shows when nothing overrides it.
    write("templates/Thing.json", R"({"name": "Thing", "components": [{"type": "Thing", "speed": 1}]})");
    // Tile 0 solid (by default), 1 one-way, 2 decoration, 3 solid.
    write("tilesets/tiles.tsj",
          Json({{"type", "tileset"},
                {"name", "tiles"},
                {"tilewidth", 16},
                {"tileheight", 16},
                {"tilecount", 4},
                {"columns", 2},
                {"margin", 1},
                {"spacing", 2},
                {"image", "../art/tiles.png"},
                {"imagewidth", 37},
                {"imageheight", 37},
                {"tiles", Json::array({{{"id", 1}, {"properties", {prop("collision", "string", "oneway")}}},
                                       {{"id", 2}, {"properties", {prop("collision", "string", "none")}}}})}})
              .dump());
  }
  // Roots and caches are shared by the whole program. Left alone, they would point later tests at
  // this test's folder and its maps.
  void TearDown() override {
    assets::setRoots(assets::defaultRoots(""));
    Template::clearCache();
    TiledMapData::clearCache();
  }
  // Creates the folders on the way and replaces an existing file. The stream closes at the end of
  // its statement, so the text is on disk when this returns.
  void write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(dir + "/" + rel).parent_path());
    std::ofstream(dir + "/" + rel) << text;
  }
  // Gives an empty string when the map loads, so a bad map that is accepted fails the caller's
  // search for a message. Only DataError is caught; another exception escapes and fails the test.
  std::string loadError(const std::string& rel) {
    try {
      TiledMapData::load(rel);
    } catch (const DataError& e) {
      return e.what();
    }
    return "";
  }
  // Advances by whole fixed steps, so the simulated time doesn't depend on how fast the test runs.
  void step(int n) {
    for (int i = 0; i < n; ++i) world.tick(Time::kFixedStep);
  }

  std::string dir;
  World world;
  // Must stay below world: members are built in the order they are declared, and this one takes
  // world in its constructor.
  PhysicsWorld physics{world};
};

TEST_F(TiledMapTest, TileLayersKeepTheGridForDrawingWithFlipBitsCleared) {
  // The four highest bits of a gid are flags and the rest is the tile number, so 1 | H is
  // 0x80000001, still tile 1.
  const std::uint32_t H = 0x80000000u, V = 0x40000000u, D = 0x20000000u, R = 0x10000000u;
  write("rooms/room.tmj", map(4, 1, {tileLayer("Ground", 4, 1, {1 | H, 1 | V, 4 | D, 1 | R})}).dump());
  auto m = TiledMapData::load("rooms/room.tmj");
  ASSERT_EQ(m->tileLayers.size(), 1u);
  const MapTileLayer& l = m->tileLayers[0];
  EXPECT_EQ(l.gids, (std::vector<std::uint32_t>{1, 1, 4, 1}));
  EXPECT_EQ(l.flips,
            (std::vector<std::uint8_t>{kTileFlipHorizontal, kTileFlipVertical, kTileFlipDiagonal, kTileRotate120}));
  EXPECT_EQ(l.tileSize, Vec2(0.4f, 0.4f));
  // Cell (1, 0) is centred at 1.5 tiles of 0.4, so x = 0.6. World y points up while rows go down,
  // so the top row's centre is at -0.2.
  EXPECT_NEAR(l.cellCentre(1, 0).x, 0.6f, 1e-6f);
  EXPECT_NEAR(l.cellCentre(1, 0).y, -0.2f, 1e-6f);
  const auto src = l.source(4);  // tile 3: second column, second row, after margin and spacing
  ASSERT_TRUE(src);
  // The tileset says ../art/tiles.png, which is resolved from the tileset's own folder and not
  // from the map's.
  EXPECT_EQ(src->image, "art/tiles.png");
  // The margin of 1, plus one step of a 16 pixel tile and 2 pixels of spacing.
  EXPECT_EQ(src->x, 1 + 18);
  EXPECT_EQ(src->y, 1 + 18);
  EXPECT_EQ(src->width, 16);
  // Gid 0 is an empty cell and has no picture.
  EXPECT_FALSE(l.source(0));
}

// Checks the merged shapes first as data, then as the objects a template builds from them, and
// last by letting two bodies land on them.
TEST_F(TiledMapTest, TilesMergeIntoOutlinesAndPlatformsThatHoldBodies) {
  // Row 0: two one-way tiles; row 1: decoration; row 2: a solid floor of four tiles.
  write("rooms/room.tmj", map(4, 3,
                              {tileLayer("Ground", 4, 3, {0, 2, 2, 0, 3, 0, 0, 0, 1, 1, 4, 1},
                                         {prop("oneWayTag", "string", "PlatUpDown"), prop("friction", "float", 0.7)})})
                              .dump());
  auto m = TiledMapData::load("rooms/room.tmj");
  // Gids 1 and 4 are different tiles but both solid, so the floor merges across them. The
  // decoration, gid 3, adds nothing.
  ASSERT_EQ(m->terrain.size(), 1u);
  ASSERT_EQ(m->terrain[0].loops.size(), 1u) << "four floor tiles are one outline";
  EXPECT_EQ(m->terrain[0].loops[0].size(), 4u);
  // Four tiles of 0.4 reach x = 1.6, and row 2 lies between y = -0.8 and -1.2. Each point may only
  // be one of the four corners, so no joint between tiles is left along an edge.
  for (const Vec2& p : m->terrain[0].loops[0]) {
    EXPECT_TRUE(std::abs(p.x) < 1e-6f || std::abs(p.x - 1.6f) < 1e-6f) << p.x;
    EXPECT_TRUE(std::abs(p.y + 0.8f) < 1e-6f || std::abs(p.y + 1.2f) < 1e-6f) << p.y;
  }
  ASSERT_EQ(m->platforms.size(), 1u) << "two one-way tiles are one platform";
  // The one-way tiles fill columns 1 and 2 of row 0: x from 0.4 to 1.2 and y from 0 to -0.4.
  EXPECT_EQ(m->platforms[0].centre, Vec2(0.8f, -0.2f));
  EXPECT_EQ(m->platforms[0].size, Vec2(0.8f, 0.4f));
  EXPECT_EQ(m->platforms[0].tag, "PlatUpDown");

  // Standing the room at x = 10 shows that the colliders move with it; the bodies below are placed
  // in world coordinates.
  write("templates/room.json",
        R"({"name": "Room", "position": [10, 0], "components": [{"type": "TiledMap", "map": "rooms/room.tmj"}]})");
  GameObject* room = world.instantiate(*Template::get("templates/room.json"));
  Transform* ground = room->transform().find("Ground");
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->gameObject().getComponents<EdgeCollider>().size(), 1u);
  // The layer's friction property reaches the collider built from its tiles.
  EXPECT_FLOAT_EQ(ground->gameObject().getComponent<EdgeCollider>()->friction(), 0.7f);
  Transform* plat = room->transform().find("Ground platform 1");
  ASSERT_NE(plat, nullptr);
  EXPECT_EQ(plat->gameObject().tag(), "PlatUpDown");
  EXPECT_NE(plat->gameObject().getComponent<PlatformEffector>(), nullptr);

  // A ball lands on the floor; another comes up through the platform from below and stays on it.
  GameObject& ball = world.createObject("Ball");
  // Local x is 0.2, in column 0, where no platform is in the way. The floor's top is at -0.8, so a
  // ball of radius 0.1 rests at -0.7.
  ball.transform().setPosition(Vec3(10.2f, -0.5f, 0.0f));
  ball.addComponent<Rigidbody>();
  ball.addComponent<CircleCollider>().setRadius(0.1f);
  GameObject& jumper = world.createObject("Jumper");
  // Local x is 1.0, under the platform, whose underside is at -0.4. The ball's top starts at -0.5,
  // so it begins clear of it.
  jumper.transform().setPosition(Vec3(11.0f, -0.6f, 0.0f));
  auto& jb = jumper.addComponent<Rigidbody>();
  jumper.addComponent<CircleCollider>().setRadius(0.1f);
  // Rising at 4.5 against gravity of 9.81 gains about 1.03 units, to a centre near 0.43. That is
  // well above the platform's top at 0, where the ball comes to rest at 0.1.
  jb.setVelocity(Vec2(0.0f, 4.5f));
  // Going up and falling back takes about 0.7 seconds, and the steps must cover more than that for
  // both bodies to have settled.
  step(120);
  EXPECT_NEAR(ball.transform().position().y, -0.7f, 0.01f);
  EXPECT_NEAR(jumper.transform().position().y, 0.1f, 0.01f);
}

// Rooms share their tileset and object templates, which are read once; a file changed on disk
// (by Tiled, a tool or a test) must still be read again, and a tileset that takes its tile
// size from the map must not hand one map's size to another.
TEST_F(TiledMapTest, SharedTilesetsAndTemplatesFollowTheirFilesAndEachMapsTileSize) {
  // Rewrites the same template with another name. Chest and Crate are equally long, so the file's
  // size stays the same and can't give the change away.
  auto chest = [&](const std::string& name) {
    write("objects/chest.tj",
          Json({{"type", "template"}, {"object", {{"name", name}, {"type", "Thing"}, {"point", true}}}}).dump());
  };
  chest("Chest");
  const Json objects = Json::array({{{"id", 1}, {"template", "../objects/chest.tj"}, {"x", 0}, {"y", 0}}});
  write("rooms/a.tmj", map(1, 1, {tileLayer("Ground", 1, 1, {2}), objectLayer("Things", objects)}).dump());
  auto first = TiledMapData::load("rooms/a.tmj");
  // Gid 2 is tile id 1, which SetUp's tileset marks as one-way.
  EXPECT_EQ(first->tilesets->at(0).collisionOf(1), TileCollision::OneWay);
  ASSERT_EQ(first->objects.size(), 1u);
  EXPECT_EQ(first->objects[0].value("name", ""), "Chest");

  // Without the tiles list no tile has a collision property, so id 1 falls back to solid.
  write("tilesets/tiles.tsj", Json({{"type", "tileset"},
                                    {"name", "tiles"},
                                    {"tilewidth", 16},
                                    {"tileheight", 16},
                                    {"tilecount", 4},
                                    {"columns", 2},
                                    {"image", "../art/tiles.png"},
                                    {"imagewidth", 37},
                                    {"imageheight", 37}})
                                  .dump());
  chest("Crate");
  // No cache is cleared between the loads, and the map file itself hasn't changed. Only noticing
  // the new tileset and template on disk can give the new values.
  auto second = TiledMapData::load("rooms/a.tmj");
  EXPECT_EQ(second->tilesets->at(0).collisionOf(1), TileCollision::Solid) << "the rewritten tileset";
  ASSERT_EQ(second->objects.size(), 1u);
  EXPECT_EQ(second->objects[0].value("name", ""), "Crate") << "the rewritten template";

  // Has no tile size of its own, so the map's must be used.
  write("tilesets/bare.tsj", Json({{"type", "tileset"}, {"name", "bare"}, {"tilecount", 1}, {"columns", 1}}).dump());
  // Going back to 16 after 32 catches a size that sticks in either direction.
  for (int side : {16, 32, 16}) {
    Json m = map(1, 1, {tileLayer("Ground", 1, 1, {1})}, {{"tilewidth", side}, {"tileheight", side}});
    m["tilesets"] = Json::array({{{"firstgid", 1}, {"source", "../tilesets/bare.tsj"}}});
    write("rooms/bare.tmj", m.dump());
    auto loaded = TiledMapData::load("rooms/bare.tmj");
    EXPECT_EQ(loaded->tilesets->at(0).tileWidth, side);
    EXPECT_EQ(loaded->tilesets->at(0).tileHeight, side);
  }
}

// Each object places its template by another route: by type, by class, through a Tiled template or
// through a file property. The last check is for an object with no kind at all.
TEST_F(TiledMapTest, ObjectsPlaceTemplatesWithOverrides) {
  write("objects/chest.tj",
        Json({{"type", "template"},
              {"object",
               {{"name", "Chest"},
                {"type", "Thing"},
                {"width", 16},
                {"height", 16},
                {"rotation", 0},
                {"visible", true},
                {"properties", {prop("Thing.label", "string", "closed"), prop("Thing.speed", "float", 1)}}}}})
            .dump());
  const Json objects = Json::array({
      // A point object whose kind names templates/Thing.json; overrides and a tag.
      {{"id", 1},
       {"name", "Walker"},
       {"type", "Thing"},
       {"x", 16},
       {"y", 8},
       {"point", true},
       {"rotation", 0},
       {"properties", {prop("Thing.speed", "float", 2.5), prop("tag", "string", "Enemy")}}},
      // A rectangle (its centre counts) with the kind in "class", as later Tiled versions write it.
      {{"id", 2},
       {"name", "Box"},
       {"class", "templates/Thing.json"},
       {"type", ""},
       {"x", 0},
       {"y", 0},
       {"width", 32},
       {"height", 16},
       {"rotation", 0}},
      // A tile object hangs from its bottom-left corner; flipped, it faces left.
      {{"id", 3},
       {"name", "Flipped"},
       {"type", "Thing"},
       {"gid", 0x80000001u},
       {"x", 32},
       {"y", 48},
       {"width", 16},
       {"height", 16},
       {"rotation", 0}},
      // From a Tiled template, with one value of its own.
      {{"id", 4},
       {"template", "../objects/chest.tj"},
       {"x", 64},
       {"y", 16},
       {"properties", {prop("Thing.speed", "float", 4)}}},
      // A rectangle turned a quarter clockwise on the map turns clockwise in the world.
      {{"id", 5},
       {"name", "Turned"},
       {"type", "Thing"},
       {"x", 0},
       {"y", 0},
       {"width", 32},
       {"height", 0},
       {"rotation", 90}},
      // No kind: an empty marker object.
      {{"id", 6}, {"name", "SP_B"}, {"type", ""}, {"x", 8}, {"y", 8}, {"point", true}, {"rotation", 0}},
      // The template from a file property, relative to the map.
      {{"id", 7},
       {"name", "ByFile"},
       {"type", ""},
       {"x", 0},
       {"y", 0},
       {"point", true},
       {"rotation", 0},
       {"properties", {prop("template", "file", "../templates/Thing.json"), prop("Thing.size", "string", "[1, 2]")}}},
  });
  write("rooms/things.tmj", map(4, 4, {objectLayer("Things", objects, 8)}).dump());
  GameObject& room = world.createObject("Room");
  // Called directly on a plain object, so no TiledMap component takes part.
  buildTiledMap(*TiledMapData::get("rooms/things.tmj"), room);
  auto at = [&](const char* name) {
    Transform* t = room.transform().find(name);
    EXPECT_NE(t, nullptr) << name;
    return t ? &t->gameObject() : nullptr;
  };
  // Positions are the object's centre. Walker is a point: (16 + 8) / 40 = 0.6. Box, 32 x 16 at the
  // origin, has its centre at (16, 8), which lands on the same spot. Flipped grows upward from its
  // bottom-left corner (32, 48), so its centre is (40, 40) and becomes (1.2, -1.0). Chest takes
  // its 16 x 16 size from its Tiled template, so 64 + 8 + 8 = 80 pixels is 2.0.
  struct Case {
    const char* name;
    Vec2 pos;
    float speed;
  };
  // Pixels to world units: x / 40 (after the layer's 8 px offset), y / -40.
  const Case cases[] = {{"Walker", {0.6f, -0.2f}, 2.5f},  {"Box", {0.6f, -0.2f}, 1.0f},
                        {"Flipped", {1.2f, -1.0f}, 1.0f}, {"Chest", {2.0f, -0.6f}, 4.0f},
                        {"Turned", {0.2f, -0.4f}, 1.0f},  {"ByFile", {0.2f, 0.0f}, 1.0f}};
  // Turned is 32 wide and pivots on its top-left corner: a quarter turn clockwise carries its
  // centre from (16, 0) to (0, 16), which gives (0.2, -0.4) with the offset.
  for (const Case& c : cases) {
    GameObject* g = at(c.name);
    if (!g) continue;
    EXPECT_NEAR(g->transform().localPosition().x, c.pos.x, 1e-5f) << c.name;
    EXPECT_NEAR(g->transform().localPosition().y, c.pos.y, 1e-5f) << c.name;
    ASSERT_NE(g->getComponent<Thing>(), nullptr) << c.name;
    // Chest's own speed of 4 beats the 1 in its Tiled template. Box, Flipped, Turned and ByFile
    // keep the 1 from templates/Thing.json.
    EXPECT_FLOAT_EQ(g->getComponent<Thing>()->speed, c.speed) << c.name;
  }
  EXPECT_EQ(at("Walker")->tag(), "Enemy");
  // The object overrides only the speed, so the label still comes from the Tiled template:
  // properties are merged by name, not replaced as a list.
  EXPECT_EQ(at("Chest")->getComponent<Thing>()->label, "closed");
  EXPECT_EQ(at("ByFile")->getComponent<Thing>()->size, Vec2(1.0f, 2.0f)) << "a string holding JSON sets a vector";
  // The horizontal flip becomes a half turn about the vertical axis.
  EXPECT_EQ(at("Flipped")->transform().localEulerAngles(), Vec3(0, 180, 0));
  // Tiled counts clockwise and the world anticlockwise, so 90 turns into -90.
  EXPECT_NEAR(at("Turned")->transform().localEulerAngles().z, -90.0f, 1e-4f);
  GameObject* marker = at("SP_B");
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->components().empty());
  // The layer's offset applies to markers too: (8 + 8) / 40.
  EXPECT_NEAR(marker->transform().localPosition().x, 0.4f, 1e-5f);
}

// The map is 32 pixels square, so an anchor of (16, 16) is its middle.
TEST_F(TiledMapTest, TheAnchorPropertyPlacesTheMapAroundAPoint) {
  write("rooms/anchored.tmj", map(2, 2, {tileLayer("Ground", 2, 2, {1, 1, 1, 1})},
                                  {{"properties", {prop("anchorX", "float", 16), prop("anchorY", "float", 16)}}})
                                  .dump());
  auto m = TiledMapData::load("rooms/anchored.tmj");
  // The anchor point becomes the local origin, which puts the top-left corner 16 / 40 = 0.4 to the
  // left of it and 0.4 above.
  EXPECT_EQ(m->tileLayers[0].origin, Vec2(-0.4f, 0.4f));
  ASSERT_EQ(m->terrain.size(), 1u);
  float lo = 1e9f, hi = -1e9f;
  // The colliders must shift by the same amount as the drawn grid, or bodies would stand beside
  // their tiles.
  for (const Vec2& p : m->terrain[0].loops[0]) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
  EXPECT_FLOAT_EQ(lo, -0.4f);
  EXPECT_FLOAT_EQ(hi, 0.4f);
}

TEST_F(TiledMapTest, BadMapsGetOneMessageNamingTheFileAndTheProblem) {
  // Loads without error as it stands, so each case that starts from it fails for the one thing it
  // changes.
  const Json good = tileLayer("Ground", 2, 1, {1, 1});
  // The last field is a fragment the message must contain; the rest of the wording is free to
  // change.
  struct Case {
    const char* what;
    std::string text;
    const char* says;
  };
  auto withLayer = [&](Json l) { return map(2, 1, {l}).dump(); };
  auto withObject = [&](Json o) { return map(2, 1, {objectLayer("Things", {o})}).dump(); };
  Json base64 = good;
  base64["encoding"] = "base64";
  base64["data"] = "AQAAAA==";
  Json isometric = map(2, 1, {good});
  isometric["orientation"] = "isometric";
  Json infinite = map(2, 1, {good});
  infinite["infinite"] = true;
  Json badWidth = map(2, 1, {good});
  badWidth["width"] = "two";
  // The tileset holds four tiles from gid 1, so gid 9 lies past its last one, gid 4. The escaping
  // path climbs three folders from rooms, which is only one below the root.
  const Case cases[] = {
      {"short data", withLayer(tileLayer("Ground", 2, 1, {1})), "1 tiles, expected 2 x 1 = 2"},
      {"base64 data", withLayer(base64), "CSV"},
      {"tile past its tileset", withLayer(tileLayer("Ground", 2, 1, {1, 9})), "past the end of tileset 'tiles'"},
      {"infinite", infinite.dump(), "infinite maps are not supported"},
      {"isometric", isometric.dump(), "only orthogonal maps"},
      {"not a number", badWidth.dump(), "\"width\" must be a number"},
      {"broken JSON", "{\"type\": \"map\", ", "not valid JSON"},
      {"missing template", withObject({{"id", 1}, {"name", "X"}, {"type", "Missing"}, {"x", 0}, {"y", 0}}),
       "templates/Missing.json"},
      {"plain property",
       withObject({{"id", 1},
                   {"name", "X"},
                   {"type", "Thing"},
                   {"x", 0},
                   {"y", 0},
                   {"properties", {prop("speed", "float", 2)}}}),
       "property 'speed' is neither"},
      {"unknown field",
       withObject({{"id", 1},
                   {"name", "X"},
                   {"type", "Thing"},
                   {"x", 0},
                   {"y", 0},
                   {"properties", {prop("Thing.nope", "int", 2)}}}),
       "nope"},
      {"escaping path", withObject({{"id", 1}, {"template", "../../../elsewhere.tj"}, {"x", 0}, {"y", 0}}),
       "leads outside the asset folders"},
      {"XML tileset", map(2, 1, {good}, {{"tilesets", Json::array({{{"firstgid", 1}, {"source", "t.tsx"}}})}}).dump(),
       "export it as JSON"},
      // Found by fuzzing: the message named the missing tileset but not the map that wants it.
      {"missing tileset",
       map(2, 1, {good}, {{"tilesets", Json::array({{{"firstgid", 1}, {"source", "../tilesets/none.tsj"}}})}}).dump(),
       "rooms/bad.tmj: tileset: tilesets/none.tsj: tileset not found"},
  };
  for (const Case& c : cases) {
    // All cases share one path, so each load must see the text just written and not the case
    // before.
    write("rooms/bad.tmj", c.text);
    const std::string msg = loadError("rooms/bad.tmj");
    // The map is named even when the fault lies in a tileset or template it refers to.
    EXPECT_NE(msg.find("rooms/bad.tmj"), std::string::npos) << c.what << ": " << msg;
    EXPECT_NE(msg.find(c.says), std::string::npos) << c.what << ": " << msg;
  }
  // The fault sits in the tileset, in a collision value that isn't one of the known words, and the
  // message must name that file and quote the value.
  write("tilesets/odd.tsj", R"({"type": "tileset", "name": "odd", "tilecount": 1, "columns": 1, "image": "a.png",
                                "tiles": [{"id": 0, "properties": [{"name": "collision", "type": "string", "value": "bouncy"}]}]})");
  write("rooms/bad.tmj",
        map(2, 1, {good}, {{"tilesets", Json::array({{{"firstgid", 1}, {"source", "../tilesets/odd.tsj"}}})}}).dump());
  const std::string msg = loadError("rooms/bad.tmj");
  EXPECT_NE(msg.find("tilesets/odd.tsj"), std::string::npos) << msg;
  EXPECT_NE(msg.find("\"bouncy\" is not"), std::string::npos) << msg;
}

// Whatever stands where a map, its tileset or an object's template belongs: one short message at
// once naming the map, the file and what it is; never a wait on a FIFO, a read of gigabytes or a
// file passed over for another.
TEST_F(TiledMapTest, SpecialFilesAsMapTilesetOrTemplateGetOneMessageNamingThem) {
  // Lies beside the map, as the path objects/thing.tj is taken from the map's folder.
  write("rooms/objects/thing.tj", R"({"type": "template", "object": {"type": "Thing", "width": 0, "height": 0}})");
  // A correct map that needs both the tileset and the template, so whichever is made special is
  // the only thing wrong.
  const std::string placing =
      map(2, 1,
          {tileLayer("Ground", 2, 1, {1, 1}),
           objectLayer("Things", {{{"id", 1}, {"template", "objects/thing.tj"}, {"x", 0}, {"y", 0}}})})
          .dump();
  struct Reader {
    const char* file;  // made special
    const char* map;   // the map loaded
  };
  const Reader readers[] = {
      {"rooms/special.tmj", "rooms/special.tmj"},
      {"tilesets/tiles.tsj", "rooms/good.tmj"},
      {"rooms/objects/thing.tj", "rooms/good.tmj"},
  };
  // Read before the first round, because the rounds replace these files and each one has to put
  // them back.
  const std::string tileset = test::slurp(dir + "/tilesets/tiles.tsj");
  const std::string templ = test::slurp(dir + "/rooms/objects/thing.tj");
  for (const Reader& r : readers) {
    for (test::Special kind : test::kSpecials) {
      SCOPED_TRACE(std::string(r.file) + " as " + test::specialName(kind));
      // The round before may have left something other than a regular file at either path. Making
      // both empty files first lets the writes below open them normally.
      for (const char* f : {"tilesets/tiles.tsj", "rooms/objects/thing.tj"})
        test::makeSpecial(dir + "/" + f, test::Special::Empty);
      write("tilesets/tiles.tsj", tileset);
      write("rooms/objects/thing.tj", templ);
      write("rooms/good.tmj", placing);
      // Otherwise a tileset or template read in an earlier round could stand in for the special
      // file.
      TiledMapData::clearCache();
      // One gibibyte, far over the 16 MiB limit, for the kind that needs a size.
      test::makeSpecial(dir + "/" + r.file, kind, std::uint64_t{1} << 30);
      const std::string msg = loadError(r.map);
      // Searching backwards from position 0 can only match at the start, so this demands that the
      // message begin with the map's path.
      EXPECT_EQ(msg.rfind(r.map, 0), 0u) << msg;
      EXPECT_NE(msg.find(r.file), std::string::npos) << msg;
      EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
      EXPECT_LT(msg.size(), 400u) << msg.substr(0, 400);
      // Kinds not listed here share the last text. An empty file is a regular one, so it is read
      // and then fails as JSON.
      const char* says = kind == test::Special::Huge       ? "more than the 16.0 MiB"
                         : kind == test::Special::DeepJson ? "nested more than"
                         : kind == test::Special::Empty    ? "not valid JSON"
                         : kind == test::Special::LinkLoop ? "a loop of symbolic links"
                                                           : "not a regular file";
      EXPECT_NE(msg.find(says), std::string::npos) << msg;
    }
  }
}

// Sizes and positions past what a stage can hold: refused before they size a grid or overflow
// a product of sizes.
TEST_F(TiledMapTest, ExtremeNumbersAreRefusedNamingTheFieldAndTheLimit) {
  const Json good = tileLayer("Ground", 2, 1, {1, 1});
  // This helper and the two after it each set a single key, on the map, its tile layer or its one
  // object, so the message can only be about that key.
  auto mapWith = [&](const char* key, Json value) {
    Json m = map(2, 1, {good});
    m[key] = value;
    return m.dump();
  };
  auto layerWith = [&](const char* key, Json value) {
    Json l = good;
    l[key] = value;
    return map(2, 1, {l}).dump();
  };
  auto objectWith = [&](const char* key, Json value) {
    Json o = {{"id", 1}, {"name", "X"}, {"type", "Thing"}, {"x", 0}, {"y", 0}};
    o[key] = value;
    return map(2, 1, {objectLayer("Things", {o})}).dump();
  };
  // 2147483648 is one more than a 32-bit int can hold. The tile height of -5 is small enough and
  // is refused for its sign instead, hence the different text.
  const std::pair<std::string, const char*> cases[] = {
      {mapWith("width", 1e9), "\"width\" 1e+09 lies outside"},
      {mapWith("height", 2147483648.0), "\"height\""},
      {mapWith("tilewidth", 1e6), "\"tilewidth\""},
      {mapWith("tileheight", -5), "tile size must be positive"},
      {layerWith("x", 1e9), "\"x\""},
      {layerWith("width", 100000), "\"width\""},
      {layerWith("offsetx", 1e300), "\"offsetx\""},
      {objectWith("x", 1e300), "\"x\""},
      {objectWith("rotation", 1e300), "\"rotation\""},
      {objectWith("width", -1e300), "\"width\""},
  };
  for (const auto& [text, says] : cases) {
    write("rooms/extreme.tmj", text);
    const std::string msg = loadError("rooms/extreme.tmj");
    EXPECT_NE(msg.find("rooms/extreme.tmj"), std::string::npos) << says << ": " << msg;
    EXPECT_NE(msg.find(says), std::string::npos) << says << ": " << msg;
  }
}

// Both halves expect the failure while the template is loaded, before any object is created from
// it.
TEST_F(TiledMapTest, TemplatesNameTheirMapsProblemsAndAMapCannotPlaceItself) {
  write("rooms/bad.tmj", map(2, 1, {tileLayer("Ground", 2, 1, {1})}).dump());
  write("templates/badroom.json", R"({"name": "Room", "components": [{"type": "TiledMap", "map": "rooms/bad.tmj"}]})");
  try {
    Template::load("templates/badroom.json");
    // Without this, a load that throws nothing would skip the catch block and the test would pass.
    ADD_FAILURE() << "a room with a broken map was accepted";
  } catch (const DataError& e) {
    const std::string what = e.what();
    // The message has to lead from the template to the map that is really at fault.
    EXPECT_NE(what.find("templates/badroom.json"), std::string::npos) << what;
    EXPECT_NE(what.find("rooms/bad.tmj"), std::string::npos) << what;
  }
  // The template places the map, and the map's only object has the type Loop, which names this
  // same template again. Following the chain without a check would never end.
  write("templates/Loop.json", R"({"name": "Loop", "components": [{"type": "TiledMap", "map": "rooms/loop.tmj"}]})");
  write("rooms/loop.tmj",
        map(2, 1, {objectLayer("Things", {{{"id", 1}, {"name", "Again"}, {"type", "Loop"}, {"x", 0}, {"y", 0}}})})
            .dump());
  EXPECT_THROW(
      {
        try {
          Template::load("templates/Loop.json");
        } catch (const DataError& e) {
          EXPECT_NE(std::string(e.what()).find("itself"), std::string::npos) << e.what();
          // Passes the exception on after its message is checked, since EXPECT_THROW has to see it
          // leave the block to know its type.
          throw;
        }
      },
      DataError);
}

}  // namespace
}  // namespace qb
