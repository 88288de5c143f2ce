// The bindings file: the shipped copy, the player's copy, and bad files reported by file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <SDL.h>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/input/Bindings.h"
#include "tests/support/TestSupport.h"

namespace qb {
namespace {

using qb::test::slurp;

// Checks how key, action and stick bindings get from JSON text into a Bindings value, and what is
// used in their place when the text is bad. Bindings::parse reports an error through its last
// argument, while loadFile and loadForPlayer hand back usable bindings and put their complaints in
// the log, so those tests capture the log and read it. spit writes the input files, slurp reads
// files back, and sameSources compares bindings with the built-in ones. The asset roots are set
// before loadForPlayer because the player's first copy comes from the shipped file.
void spit(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

bool sameSources(const Bindings::Sources& a, const Bindings::Sources& b) {
  // Scancodes are compared in order, so the same keys listed in a different order count as
  // different.
  return a.scancodes == b.scancodes && a.padButtons == b.padButtons && a.mouseButtons == b.mouseButtons;
}

TEST(Bindings, ShippedFileIsTheBuiltInDefaults) {
  assets::setRoots({QB_SOURCE_ASSETS});
  const std::string path = assets::resolve("settings/bindings.json");
  ASSERT_FALSE(path.empty());
  Bindings shipped;
  std::string err;
  ASSERT_TRUE(Bindings::parse(slurp(path), path, shipped, err)) << err;
  const Bindings def = Bindings::defaults();
  ASSERT_EQ(shipped.keys.size(), def.keys.size());
  for (auto& [name, s] : def.keys)
    EXPECT_TRUE(shipped.keys.count(name) && sameSources(shipped.keys.at(name), s)) << name;
  ASSERT_EQ(shipped.actions.size(), def.actions.size());
  for (auto& [name, s] : def.actions)
    EXPECT_TRUE(shipped.actions.count(name) && sameSources(shipped.actions.at(name), s)) << name;
  EXPECT_EQ(shipped.sticks.size(), def.sticks.size());

  // Every key the game reads is bound.
  for (const char* k : {"a", "d", "w", "s", "space", "1", "2", "f", "q", "t", "r"}) EXPECT_TRUE(def.keys.count(k)) << k;
  for (const char* a : {"pickup", "melee", "slot3"}) EXPECT_TRUE(def.actions.count(a)) << a;
  EXPECT_EQ(def.keys.at("a").scancodes.front(), SDL_SCANCODE_A);
}

TEST(Bindings, BadFilesNameTheLine) {
  struct Case {
    const char* text;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"{\n  \"version\": 1,\n  \"keys\": {\n    \"A\": { \"keyboard\": [\"A\",] }\n  }\n}\n", 4, "not valid JSON"},
      {"{\n  \"version\": 1,\n  \"keys\": {\n    \"A\": { \"keyboard\": [\"Left\"] },\n    \"D\": { \"keyboard\": "
       "[\"Rihgt\"] }\n  }\n}\n",
       5, "unknown keyboard key \"Rihgt\""},
      {"{\n  \"version\": 1,\n  \"actions\": {\n\n    \"melee\": { \"pad\": [\"z\"] }\n  }\n}\n", 5,
       "unknown pad button \"z\""},
      {"{\n  \"version\": 1,\n  \"sticks\": {\n    \"aim\": { \"mouse\": \"wheel\" }\n  }\n}\n", 4, "mouse button"},
      {"{\n  \"version\": 1,\n  \"kyes\": {}\n}\n", 3, "unknown entry \"kyes\""},
      {"{\n  \"keys\": {}\n}\n", 1, "\"version\": 1 is missing"},
  };
  for (const Case& c : cases) {
    Bindings b;
    std::string err;
    EXPECT_FALSE(Bindings::parse(c.text, "my.json", b, err)) << c.text;
    EXPECT_EQ(err.rfind("my.json:" + std::to_string(c.line) + ": ", 0), 0u) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  // Found by fuzzing: a number too large for any type escaped as an exception.
  Bindings b;
  std::string err;
  EXPECT_FALSE(Bindings::parse("{\"version\": 1, \"keys\": {}, \"x\": 4E4099}", "my.json", b, err));
  EXPECT_NE(err.find("my.json: not valid JSON ("), std::string::npos) << err;
}

// A player's own file from before pause existed: the built-in keys and buttons of what it lacks
// are added, except those the player gave to something else; what the file names stays as it is.
TEST(Bindings, AnOlderFileGetsTheNewerActionsWithoutTakingThePlayersKeys) {
  const Bindings def = Bindings::defaults();
  struct Case {
    const char* what;
    std::map<std::string, std::string> entries;  // action -> its sources in the player's file
    std::vector<int> pauseKeys, pausePad;
  };
  const Case cases[] = {
      {"as shipped then", {}, {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_P}, {SDL_CONTROLLER_BUTTON_START}},
      {"P picks up",
       {{"pickup", R"({ "keyboard": ["E", "P"], "pad": ["y"] })"}},
       {SDL_SCANCODE_ESCAPE},
       {SDL_CONTROLLER_BUTTON_START}},
      {"Start skips",
       {{"skip", R"({ "keyboard": ["Tab"], "pad": ["start"] })"}},
       {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_P},
       {}},
      {"the file names pause without keys", {{"pause", "{}"}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The shipped file as it was before pause: every action but pause, with the player's changes.
    std::string actions;
    for (const char* a : {"pickup", "melee", "slot1", "slot2", "slot3", "menu_up", "menu_down", "menu_left",
                          "menu_right", "menu_ok", "menu_back", "skip"}) {
      std::string src;
      if (auto it = c.entries.find(a); it != c.entries.end()) src = it->second;
      else if (std::string(a) == "menu_back") src = R"({ "keyboard": ["Escape", "Backspace"], "pad": ["b"] })";
      else if (std::string(a) == "pickup") src = R"({ "keyboard": ["E"], "pad": ["y"] })";
      else if (std::string(a) == "skip") src = R"({ "keyboard": ["Tab"], "pad": ["back"] })";
      else continue;  // left out: built-in like pause, but not the point here
      actions += std::string(actions.empty() ? "" : ",\n") + "    \"" + a + "\": " + src;
    }
    if (c.entries.count("pause")) actions += ",\n    \"pause\": " + c.entries.at("pause");
    const std::string text = "{\n  \"version\": 1,\n  \"actions\": {\n" + actions + "\n  }\n}\n";
    Bindings b;
    std::string err;
    ASSERT_TRUE(Bindings::parse(text, "bindings.json", b, err)) << err << "\n" << text;
    ASSERT_TRUE(b.actions.count("pause"));
    EXPECT_EQ(b.actions.at("pause").scancodes, c.pauseKeys);
    EXPECT_EQ(b.actions.at("pause").padButtons, c.pausePad);
    for (const auto& [name, src] : c.entries)
      if (name != "pause") {
        EXPECT_FALSE(sameSources(b.actions.at(name), def.actions.at(name))) << name << ": the player's own is kept";
      }
    EXPECT_TRUE(sameSources(b.actions.at("menu_back"), def.actions.at("menu_back")));
  }
}

// A section left out keeps the built-in one (a file of actions alone must not leave the game
// without keys), and the file is reported; a folder in the file's place is called a folder.
TEST(Bindings, ALeftOutSectionIsReportedAndTheBuiltInOneUsed) {
  const std::string dir = test::makeTempDir("bindings-sections");
  const Bindings def = Bindings::defaults();
  log::setCapture(true);
  log::takeCaptured();
  spit(dir + "/actions.json", "{\n  \"version\": 1,\n  \"actions\": { \"pickup\": { \"keyboard\": [\"G\"] } }\n}\n");
  const Bindings b = Bindings::loadFile(dir + "/actions.json");
  EXPECT_EQ(b.actions.at("pickup").scancodes, std::vector<int>{SDL_SCANCODE_G}) << "the file's own section is kept";
  EXPECT_EQ(b.actions.size(), def.actions.size()) << "actions the file does not name keep their built-in keys";
  EXPECT_TRUE(sameSources(b.actions.at("menu_ok"), def.actions.at("menu_ok")));
  ASSERT_EQ(b.keys.size(), def.keys.size());
  for (auto& [name, src] : def.keys) EXPECT_TRUE(sameSources(b.keys.at(name), src)) << name;
  EXPECT_EQ(b.sticks.size(), def.sticks.size());
  EXPECT_EQ(b.builtInSections, (std::vector<std::string>{"keys", "sticks"}));
  std::string said = log::takeCaptured();
  EXPECT_NE(said.find(dir + "/actions.json: no \"keys\" section; the built-in keys are used"), std::string::npos)
      << said;
  EXPECT_NE(said.find("no \"sticks\" section"), std::string::npos) << said;
  EXPECT_EQ(said.find("\"actions\" section"), std::string::npos) << said;

  std::filesystem::create_directories(dir + "/folder.json");
  const Bindings f = Bindings::loadFile(dir + "/folder.json");
  EXPECT_EQ(f.keys.size(), def.keys.size());
  said = log::takeCaptured();
  EXPECT_NE(said.find(dir + "/folder.json: cannot read the bindings file (it is a folder, not a regular file)"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("empty"), std::string::npos) << said;
  EXPECT_EQ(said.find("not valid JSON"), std::string::npos) << said;
  log::setCapture(false);
  EXPECT_TRUE(Bindings::defaults().builtInSections.empty()) << "the built-in text has every section";
}

TEST(Bindings, PlayerCopyIsMadeOnceThenRead) {
  assets::setRoots({QB_SOURCE_ASSETS});
  const std::string dir = test::makeTempDir("bindings");
  const std::string mine = dir + "/bindings.json";

  Bindings first = Bindings::loadForPlayer(dir);
  EXPECT_EQ(slurp(mine), slurp(assets::resolve("settings/bindings.json")));
  EXPECT_TRUE(first.keys.count("w"));

  // The player's edit is what is read next time, and is left alone.
  const std::string edited = "{ \"version\": 1, \"keys\": { \"W\": { \"keyboard\": [\"K\"] } } }";
  spit(mine, edited);
  Bindings second = Bindings::loadForPlayer(dir);
  // "W" in the file is looked up as "w", since names are stored in lower case. The list holds K
  // alone, so the built-in keyboard sources of that entry are replaced, not added to.
  EXPECT_EQ(second.keys.at("w").scancodes, std::vector<int>{SDL_SCANCODE_K});
  EXPECT_EQ(slurp(mine), edited);

  // A broken edit: one message with the file and line, and the built-in bindings.
  spit(mine, "{\n \"version\": 1,\n \"keys\": 7\n}\n");
  log::setCapture(true);
  log::takeCaptured();
  Bindings third = Bindings::loadForPlayer(dir);
  const std::string logged = log::takeCaptured();
  log::setCapture(false);
  EXPECT_NE(logged.find(mine + ":3: "), std::string::npos) << logged;
  // Counting newlines counts messages: the bad line is reported once, with no second message about
  // the fallback.
  EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
  EXPECT_TRUE(sameSources(third.keys.at("w"), Bindings::defaults().keys.at("w")));
}

}  // namespace
}  // namespace qb
