// Every room map opens in the Tiled editor and a save there changes nothing: each room is
// re-saved headless by Debian's `tiled` (in a copy of the asset folders, so relative paths stay
// as they are) and compared byte for byte; `tmxrasterizer` draws it. Skipped where Tiled is not
// installed (it is a level designer's tool, not a build dependency).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;

using qb::test::slurp;

TEST(RoomTiled, EveryRoomSurvivesASaveInTiledAndDraws) {
  if (std::system("command -v tiled >/dev/null 2>&1 && command -v tmxrasterizer >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tiled and tmxrasterizer are not installed";
  const fs::path src = fs::path(QB_SOURCE_ASSETS);
  const fs::path tmp = qb::test::makeTempDir("room-tiled");
  fs::create_directories(tmp / "rooms");
  fs::copy(src / "rooms" / "dungeon", tmp / "rooms" / "dungeon", fs::copy_options::recursive);
  fs::copy(src / "rooms" / "objects", tmp / "rooms" / "objects", fs::copy_options::recursive);
  fs::copy(src / "tilesets", tmp / "tilesets", fs::copy_options::recursive);
  int rooms = 0;
  for (const auto& e : fs::directory_iterator(tmp / "rooms" / "dungeon")) {
    if (e.path().extension() != ".tmj") continue;
    ++rooms;
    const fs::path saved = e.path().string() + ".saved.tmj";
    const fs::path png = e.path().string() + ".png";
    const std::string env = "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + tmp.string() + " ";
    ASSERT_EQ(std::system(
                  (env + "tiled --export-map json '" + e.path().string() + "' '" + saved.string() + "' >/dev/null 2>&1")
                      .c_str()),
              0)
        << e.path().filename();
    EXPECT_EQ(slurp(saved), slurp(e.path())) << e.path().filename() << " changes when Tiled saves it";
    ASSERT_EQ(
        std::system((env + "tmxrasterizer '" + e.path().string() + "' '" + png.string() + "' >/dev/null 2>&1").c_str()),
        0)
        << e.path().filename();
    EXPECT_GT(fs::file_size(png), 1000u) << e.path().filename() << " draws nothing";
  }
  EXPECT_GE(rooms, 47);
}

}  // namespace
}  // namespace game
