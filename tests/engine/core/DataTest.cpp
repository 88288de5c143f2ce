// Templates and scenes from data: fields by name, references, overrides, scene loads, and the
// messages a bad file gets.
#include <gtest/gtest.h>

#include <optional>

#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "tests/support/TestSupport.h"

namespace qb {
namespace {

// Test component that the templates fill from JSON. Its fields cover numbers, a flag, text,
// vectors, a mask, a list, two handles and a template reference, so one class exercises each of
// these conversions.
class Walker : public Component {
 public:
  // Shared by every Walker in the process. awake() sets it, so with several Walkers the last one
  // awoken is read: after scenes/a.json that is Hero, not Keeper.
  static inline SingleInstance<Walker> Instance;
  // These starting values differ from those in walker.json (1.0 against 2.5, 0 hits against 3), so
  // a field the loader skipped shows up as a failed check.
  float speed = 1.0f;
  int hits = 0;
  bool angry = false;
  std::string label;
  Vec3 offset{0.0f};
  Color tint{1.0f};
  LayerMask ground;
  std::vector<int> weights;
  Handle<GameObject> eye;
  Handle<Walker> buddy;
  TemplateRef drop;
  // Records whether the eye handle was already filled at this moment. Checking it after
  // instantiate() returns could not tell a reference set before awake() from one set later.
  void awake() override {
    Instance.set(this);
    eyeSeenAtAwake = static_cast<bool>(eye);
  }
  // Not registered as a data field, so only awake() writes it.
  bool eyeSeenAtAwake = false;
};

class DataTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, because the registry is global and keeps the class between
  // tests. Data files find a field by the string given here, not by the member's C++ name, so a
  // new Walker field stays unknown to JSON until it is added to this chain.
  static void SetUpTestSuite() {
    ComponentRegistry::global()
        .add<Walker>("Walker")
        .field("speed", &Walker::speed)
        .field("hits", &Walker::hits)
        .field("angry", &Walker::angry)
        .field("label", &Walker::label)
        .field("offset", &Walker::offset)
        .field("tint", &Walker::tint)
        .field("ground", &Walker::ground)
        .field("weights", &Walker::weights)
        .field("eye", &Walker::eye)
        .field("buddy", &Walker::buddy)
        .field("drop", &Walker::drop);
  }
  // Tests reuse relative names such as walker.json, so the cache is emptied once the roots point
  // at this test's folder. Otherwise a template read by an earlier test could answer for the new
  // file.
  void SetUp() override {
    dir = test::makeTempDir("data");
    assets::setRoots({dir});
    Template::clearCache();
  }
  void TearDown() override {
    assets::setRoots(assets::defaultRoots(""));
    Template::clearCache();
  }
  void write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(dir + "/" + rel).parent_path());
    std::ofstream(dir + "/" + rel) << text;
  }
  // Turns a DataError into its text so that tests can search it. An exception of another type is
  // not caught here and fails the test.
  std::string loadError(const std::string& rel) {
    try {
      Template::load(rel);
    } catch (const DataError& e) {
      return e.what();
    }
    return "";
  }
  std::string dir;
  // Built anew for each test and destroyed after TearDown, so its objects outlive the emptied
  // template cache.
  World world;
};

TEST_F(DataTest, TemplateCopiesGetFieldsReferencesAndOverrides) {
  // Written before walker.json is loaded, because a "drop" that names a missing file is refused at
  // load time.
  write("coin.json", R"({"name": "Coin"})");
  // The "// speed" key is a note inside the data: it must load without complaint, although an
  // unknown key such as "sped" is an error.
  write("walker.json", R"({
    "name": "Walker", "tag": "Enemy", "layer": 9, "position": [1, 2],
    "components": [{"type": "Walker", "speed": 2.5, "hits": 3, "angry": true, "label": "bones",
                    "// speed": "walk speed, units per second",
                    "offset": [0.1, 0.2, 0.3], "tint": "#ff800080", "ground": [0, 9],
                    "weights": [50, 50], "eye": "Eye", "drop": "coin.json"}],
    "children": [{"name": "Eye", "position": [0, 0.5]}]
  })");
  auto tpl = Template::get("walker.json");
  // The position passed here replaces the file's [1, 2]. Two copies of one template are made so
  // that the checks below can tell their children apart.
  GameObject* a = world.instantiate(*tpl, Vec3(3, 4, 0), Vec3(0, 180, 0));
  GameObject* b = world.instantiate(*tpl, Vec3(-3, 4, 0));
  Walker* w = a->getComponent<Walker>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(a->tag(), "Enemy");
  EXPECT_EQ(a->layer(), 9);
  EXPECT_FLOAT_EQ(w->speed, 2.5f);
  EXPECT_EQ(w->hits, 3);
  EXPECT_TRUE(w->angry);
  EXPECT_EQ(w->label, "bones");
  EXPECT_FLOAT_EQ(w->offset.z, 0.3f);
  // The tint's hex pairs are red, green, blue, alpha: in #ff800080 green is 80 hex, 128 of 255,
  // about 0.502.
  EXPECT_NEAR(w->tint.g, 128.0f / 255.0f, 1e-6);
  // The list [0, 9] names layers, so 9 is in the mask and its neighbour 8 is not.
  EXPECT_TRUE(w->ground.contains(9));
  EXPECT_FALSE(w->ground.contains(8));
  EXPECT_EQ(w->weights, (std::vector<int>{50, 50}));
  EXPECT_TRUE(w->eyeSeenAtAwake) << "references are set before the creation call";
  ASSERT_TRUE(w->drop);
  EXPECT_EQ(w->drop.get()->rootName(), "Coin");
  // Each copy is fresh and refers to its own child.
  EXPECT_EQ(w->eye.get(), &a->transform().child(0)->gameObject());
  EXPECT_NE(w->eye.get(), b->getComponent<Walker>()->eye.get());
  EXPECT_EQ(a->transform().position(), Vec3(3, 4, 0));
  // The eye sits 0.5 above a parent at y = 4, giving 4.5; the half turn about Y leaves heights
  // alone.
  EXPECT_NEAR(a->transform().child(0)->position().y, 4.5f, 1e-5);

  // The override path reads as child object, component class, index, field. It is refused while
  // loading, before any copy is made.
  write("pack.json", R"({"name": "Pack", "children": [
      {"template": "walker.json", "name": "Leader", "set": {"Walker.speed": 9, "Walker.buddy": "."}},
      {"template": "walker.json", "active": false, "set": {"Eye:Walker#1.hits": 1}}]})");
  std::string err = loadError("pack.json");
  EXPECT_NE(err.find("pack.json"), std::string::npos);
  EXPECT_NE(err.find("Eye:Walker#1.hits"), std::string::npos) << err;  // Eye has no Walker
  // The same name is written again without clearing the cache: the failed load must not have been
  // kept, or the get() below would not see this text.
  write("pack.json", R"({"name": "Pack", "children": [
      {"template": "walker.json", "name": "Leader", "set": {"Walker.speed": 9, "Walker.buddy": "."}},
      {"template": "walker.json", "active": false}]})");
  GameObject* pack = world.instantiate(*Template::get("pack.json"), Vec3(0));
  Walker* leader = pack->transform().find("Leader")->gameObject().getComponent<Walker>();
  EXPECT_FLOAT_EQ(leader->speed, 9.0f);
  // The path "." means the object itself, and since buddy is a Handle<Walker> it resolves to that
  // object's own Walker.
  EXPECT_EQ(leader->buddy.get(), leader);
  // Taken by index because this entry gives no name of its own; Leader is child 0.
  GameObject& second = pack->transform().child(1)->gameObject();
  EXPECT_FALSE(second.activeInHierarchy());
  EXPECT_FALSE(second.transform().child(0)->gameObject().activeInHierarchy()) << "children follow an overridden parent";
}

TEST_F(DataTest, BadDataNamesTheFileTheObjectAndTheField) {
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {R"({"name": "W", "components": [{"type": "Walker", "speed": "fast"}]})",
       "object 'W': component 'Walker': field 'speed': expected a number"},
      {R"({"name": "W", "components": [{"type": "Walker", "sped": 1}]})", "field 'sped'"},
      {R"({"name": "W", "components": [{"type": "Runner"}]})", "component 'Runner': no such component class"},
      {R"({"name": "W", "children": [{"name": "Arm", "components": [{"type": "Walker", "hits": 1.5}]}]})",
       "object 'W/Arm'"},
      {R"({"name": "W", "layer": 40})", "field 'layer'"},
      {R"({"name": "W", "colour": 1})", "field 'colour'"},
      {R"({"name": "W", "components": [{"type": "Walker", "drop": "missing.json"}]})", "missing.json"},
      {R"({"name": "W", )", "not valid JSON"},
  };
  for (const Case& c : cases) {
    write("bad.json", c.text);
    // Every case reuses the name bad.json, so the cache is cleared to make sure the new text is
    // read.
    Template::clearCache();
    const std::string err = loadError("bad.json");
    EXPECT_NE(err.find("bad.json"), std::string::npos) << c.text << "\n -> " << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << c.text << "\n -> " << err;
  }
  // A reference that names no object is found when the copy is made, with the same detail.
  write("ref.json", R"({"name": "W", "components": [{"type": "Walker", "eye": "Nope"}]})");
  try {
    // Loading succeeds, as paths to objects are resolved only against a real copy; the error comes
    // from instantiate().
    world.instantiate(*Template::get("ref.json"), Vec3(0));
    FAIL() << "expected an error";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("ref.json: object 'W': component 'Walker': field 'eye'"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(world.objectCount(), 0u) << "a failed copy leaves nothing behind";
}

// Whatever stands where a template belongs, and however its values are built, loading it gives a
// short "file: object: field: problem" message at once: no wait, no huge allocation, no stack
// overflow, no message that prints the whole value.
TEST_F(DataTest, HostileTemplateFilesAreRefusedQuicklyWithShortMessages) {
  // The brackets balance, so depth is the only thing wrong with this text.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // 1 MiB, which stays under the 4 MiB file limit, so the refusal comes from the value and not
  // from the file's size.
  const std::string longName(1 << 20, 'n');
  std::string manyChildren = R"({"name": "W", "children": [)";
  // Counting up to and including 10000 gives 10001 children, one over the limit; the weights loop
  // below makes 65537 in the same way.
  for (int i = 0; i <= 10000; ++i) manyChildren += std::string(i ? "," : "") + "{}";
  manyChildren += "]}";
  std::string manyWeights = R"({"name": "W", "components": [{"type": "Walker", "weights": [)";
  for (int i = 0; i <= 65536; ++i) manyWeights += std::string(i ? "," : "") + "1";
  manyWeights += "]}]}";
  struct Case {
    const char* what;
    std::string text;  // written as the file, unless `special` says otherwise
    const char* expect;
    std::optional<test::Special> special = std::nullopt;
  };
  const Case cases[] = {
      {"a deep value in a field", R"({"name": "W", "components": [{"type": "Walker", "weights": )" + deep + "}]}",
       "nested more than 128 levels deep"},
      {"a deep file", deep, "nested more than 128 levels deep"},
      {"a long class name", R"({"name": "W", "components": [{"type": ")" + longName + R"("}]})",
       "no such component class"},
      {"a long string value", R"({"name": "W", "components": [{"type": "Walker", "speed": ")" + longName + R"("}]})",
       "field 'speed': expected a number"},
      {"too many children", manyChildren, "object 'W': field 'children': 10001 children, more than the 10000"},
      {"too long an array", manyWeights, "field 'weights': 65537 elements, more than the 65536"},
      {"a FIFO", "", "", test::Special::Fifo},
      {"a huge file", "", "more than the 4.0 MiB such a file can be", test::Special::Huge},
      {"a folder", "", "", test::Special::Folder},
  };
  for (const Case& c : cases) {
    // The special files come last in the table: write() opens the same path, and opening a FIFO
    // for writing would wait for a reader.
    if (c.special) test::makeSpecial(dir + "/bad.json", *c.special);
    else write("bad.json", c.text);
    Template::clearCache();
    const std::string err = loadError("bad.json");
    EXPECT_NE(err.find("bad.json"), std::string::npos) << c.what << " -> " << err.substr(0, 300);
    EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << " -> " << err.substr(0, 300);
    EXPECT_LT(err.size(), 400u) << c.what << ": the message quotes a short prefix at most";
  }
}

// Numbers at the edges of what JSON can say: each refused with the field named, none wrapped
// into a different value or passed on to the physics.
TEST_F(DataTest, ExtremeNumbersInTemplatesAreRefusedNamingTheField) {
  // Several integers are picked for what 32 bits would make of them: 4294967297 would become 1,
  // -2147483649 would become 2147483647, and 4294967296 would become 0. 1e39 is beyond the largest
  // float, about 3.4e38, while 1e38 would fit one and is still refused as a position.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"name": "W", "position": [1e38, 0]})", "field 'position': 1e+38 lies outside"},
      {R"({"name": "W", "position": [0, -1e300, 0]})", "field 'position'"},
      {R"({"name": "W", "scale": [1e300, 1]})", "field 'scale'"},
      {R"({"name": "W", "rotation": 1e300})", "field 'rotation'"},
      {R"({"name": "W", "rotation": [0, 0, 1e20]})", "field 'rotation'"},
      {R"({"name": "W", "components": [{"type": "Walker", "speed": 1e39}]})", "field 'speed': 1e+39 lies outside"},
      {R"({"name": "W", "components": [{"type": "Walker", "hits": 4294967297}]})",
       "field 'hits': 4.29497e+09 lies outside"},
      {R"({"name": "W", "components": [{"type": "Walker", "hits": -2147483649}]})", "field 'hits'"},
      {R"({"name": "W", "components": [{"type": "Walker", "hits": 18446744073709551615}]})", "field 'hits'"},
      {R"({"name": "W", "components": [{"type": "Walker", "hits": 1e300}]})", "field 'hits'"},
      {R"({"name": "W", "components": [{"type": "Walker", "offset": [0, 1e39, 0]}]})", "field 'offset': element 1"},
      {R"({"name": "W", "components": [{"type": "Walker", "tint": [1, 1, 1e300]}]})", "field 'tint'"},
      {R"({"name": "W", "components": [{"type": "Walker", "ground": 1099511627776}]})", "field 'ground'"},
      {R"({"name": "W", "components": [{"type": "Walker", "ground": [4294967296]}]})", "field 'ground'"},
      {R"({"name": "W", "components": [{"type": "Walker", "weights": [1, 4294967296]}]})",
       "field 'weights': element 1"},
  };
  for (const auto& [text, expect] : cases) {
    write("extreme.json", text);
    Template::clearCache();
    const std::string err = loadError("extreme.json");
    EXPECT_NE(err.find("extreme.json: object 'W'"), std::string::npos) << text << "\n -> " << err;
    EXPECT_NE(err.find(expect), std::string::npos) << text << "\n -> " << err;
  }
}

// A copy of a template with no name of its own is named in messages by the template's root.
TEST_F(DataTest, TemplateCopiesAppearInMessagesByTheirTemplatesName) {
  write("walker.json", R"({"name": "Walker", "components": [{"type": "Walker"}]})");
  // The bad value sits in the override, so the message must blame room.json, not walker.json, and
  // give the path through the unnamed child.
  write("room.json", R"({"name": "Room", "children": [{"template": "walker.json", "set": {"Walker.speed": "fast"}}]})");
  const std::string err = loadError("room.json");
  EXPECT_NE(err.find("room.json: object 'Room/Walker'"), std::string::npos) << err;
  EXPECT_EQ(err.find("'?'"), std::string::npos) << err;
}

TEST_F(DataTest, SceneLoadKeepsSurvivorsReplacesInstancesAndWaitsForTheFrameEnd) {
  write("scenes/a.json", R"({"objects": [
      {"name": "Keeper", "keepOnLoad": true, "components": [{"type": "Walker", "label": "keeper"}]},
      {"name": "Hero", "components": [{"type": "Walker", "label": "a"}]}]})");
  // The leading slash looks the name up from the top of the world, which is how this scene reaches
  // Keeper, an object it does not define.
  write("scenes/b.json", R"({"objects": [
      {"name": "Hero", "components": [{"type": "Walker", "label": "b", "buddy": "/Keeper"}]}]})");
  world.sceneList().set({"scenes/a.json", "scenes/b.json"});
  world.loadSceneNow(0);
  EXPECT_EQ(Walker::Instance->label, "a");
  // Handles rather than pointers, so that after the scene change they can be asked whether their
  // object is gone.
  Handle<GameObject> keeper(world.find("Keeper"));
  Handle<GameObject> heroA(world.find("Hero"));
  world.loadScene(1);
  EXPECT_EQ(world.currentScene(), 0) << "the load waits for the end of the frame";
  EXPECT_TRUE(heroA);
  world.tick(1.0f / 60.0f);
  EXPECT_EQ(world.currentScene(), 1);
  EXPECT_TRUE(keeper);
  EXPECT_FALSE(heroA);
  ASSERT_TRUE(Walker::Instance);
  EXPECT_EQ(Walker::Instance->label, "b");
  EXPECT_EQ(Walker::Instance->buddy.get(), keeper->getComponent<Walker>()) << "scene data can name a survivor";
  world.loadScene(1);
  world.tick(1.0f / 60.0f);
  // The two roots are Keeper, carried through both loads, and one fresh Hero; a third would mean
  // that the previous Hero stayed.
  EXPECT_EQ(world.roots().size(), 2u) << "survivors are not duplicated by a reload";
}

TEST_F(DataTest, SingleInstanceReadsEmptyOnceItsComponentIsGone) {
  GameObject& g = world.createObject("w");
  g.addComponent<Walker>();
  EXPECT_TRUE(Walker::Instance);
  world.destroy(&g);
  // destroy() only requests the removal; the end of this tick carries it out, and only then does
  // Instance read empty.
  world.tick(0.02f);
  EXPECT_FALSE(Walker::Instance);
}

}  // namespace
}  // namespace qb
