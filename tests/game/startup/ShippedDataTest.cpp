// A damaged shipped data file stops the start: exit 1 and one line on standard error naming the
// file, never a game that plays on without its pictures, sounds or settings.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Assets.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

struct Started {
  int code = -1;
  std::string err;  // standard error
};

Started start(const std::string& assets, const std::string& args) {
  const std::string cmd = std::string(QB_APP_EXE) + " --headless --seed 1 --frames 30 --data-dir " +
                          qb::test::makeTempDir("startup-data") + " --assets " + assets + " " + args +
                          " 2>&1 >/dev/null";
  Started r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) r.err += buf;
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Copies the shipped file `rel` into `dir` (searched first) cut to `keep` bytes, or writes
// `text` in its place.
void damagedCopy(const std::string& dir, const std::string& rel, std::size_t keep, const char* text = nullptr) {
  qb::assets::setRoots(qb::assets::defaultRoots(QB_APP_EXE));
  const std::string shipped = qb::assets::resolve(rel);
  ASSERT_FALSE(shipped.empty()) << rel << " is not shipped";
  const std::string whole = qb::test::slurp(shipped);
  ASSERT_GT(whole.size(), keep) << rel;
  const std::filesystem::path out = std::filesystem::path(dir) / rel;
  std::filesystem::create_directories(out.parent_path());
  std::ofstream(out, std::ios::binary) << (text ? std::string(text) : whole.substr(0, keep));
}

TEST(ShippedData, UndamagedCopyStarts) {
  const Started s = start(qb::test::makeTempDir("startup-assets"), "");
  EXPECT_EQ(s.code, 0) << s.err;
  EXPECT_EQ(s.err, "");
}

TEST(ShippedData, ADamagedFileStopsTheStartWithOneLineNamingIt) {
  struct Case {
    const char* file;
    std::size_t keep;  // bytes of the shipped file left
    const char* args;
    const char* alsoNamed;       // a second file the line names
    const char* text = nullptr;  // well-formed JSON with a bad value, in place of a cut copy
  };
  const Case cases[] = {
      {"atlases/hud.json", 40, "", ""},
      {"atlases/player.png", 100, "", ""},  // the header (and its size) intact, the pixels gone
      {"atlases/tiles_moss.json", 40, "", ""},
      {"sounds/click.wav", 30, "", ""},
      {"sounds/index.json", 60, "", ""},
      {"settings/render.json", 20, "", ""},
      {"settings/layers.json", 20, "", ""},
      {"settings/audio.json", 10, "", ""},
      {"settings/bindings.json", 20, "", ""},
      // Valid JSON, a value out of range: refused too, not replaced by the defaults in silence.
      {"settings/audio.json", 0, "", "voices", R"({"voices": -1})"},
      {"settings/ads.json", 0, "", "readySeconds", R"({"readySeconds": -2})"},
      {"settings/haptics.json", 0, "", "hurt.strength", R"({"hurt": {"strength": 5, "seconds": 0.1}})"},
      // The dungeon's rooms place the probe template: the line names the room's map too.
      {"rooms/objects/room_probe.tj", 20, "--scene 5", "rooms/dungeon/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string dir = qb::test::makeTempDir("startup-assets");
    damagedCopy(dir, c.file, c.keep, c.text);
    const Started s = start(dir, c.args);
    EXPECT_EQ(s.code, 1) << s.err;
    EXPECT_EQ(s.err.rfind("quillbarrow: ", 0), 0u) << s.err;
    EXPECT_EQ(s.err.find('\n'), s.err.size() - 1) << "one line: " << s.err;
    EXPECT_NE(s.err.find(c.file), std::string::npos) << s.err;
    EXPECT_NE(s.err.find(c.alsoNamed), std::string::npos) << s.err;
  }
}

// Whatever stands in a data file's place in the folder searched first (a FIFO, a folder, a loop of
// links, a file of a gigabyte, an empty one) stops the start at once with one line naming it; it
// is never waited on, and never passed over for the shipped file behind it.
TEST(ShippedData, ASpecialFileInADataFilesPlaceStopsTheStartWithOneLineNamingIt) {
  for (const char* file : {"settings/bindings.json", "settings/render.json", "sounds/index.json"}) {
    for (qb::test::Special kind : qb::test::kSpecials) {
      SCOPED_TRACE(std::string(file) + " as " + qb::test::specialName(kind));
      const std::string dir = qb::test::makeTempDir("startup-special");
      std::filesystem::create_directories(std::filesystem::path(dir + "/" + file).parent_path());
      qb::test::makeSpecial(dir + "/" + file, kind, std::uint64_t{1} << 30);
      const Started s = start(dir, "");
      EXPECT_EQ(s.code, 1) << s.err;
      EXPECT_EQ(s.err.rfind("quillbarrow: ", 0), 0u) << s.err;
      EXPECT_EQ(s.err.find('\n'), s.err.size() - 1) << "one line: " << s.err;
      EXPECT_NE(s.err.find(dir + "/" + file), std::string::npos) << s.err;
    }
  }
}

}  // namespace
}  // namespace game::test
