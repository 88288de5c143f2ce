// Tile layers: cells drawn in the grid (row 0 at the top), flips, big grids visiting only the
// cells on screen.
#include <gtest/gtest.h>

#include "engine/render/TileLayer.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace qb::test {
namespace {

using Tiles = RenderScene;

TEST_F(Tiles, CellsRunRightAndDownFromTheLayersCorner) {
  auto& t = world.createObject("Tiles").addComponent<TileLayer>();
  t.transform().setPosition(Vec3(-1.0f, 1.0f, 0.0f));
  t.setSize(3, 2);
  t.setTile(0, 0, "test/tile");
  t.setTile(2, 1, "test/tile");
  t.setTile(9, 9, "test/tile");  // outside the grid: ignored
  const Shot s = frame();
  // Cell (0, 0): world x -1 .. -0.6, y 1 .. 0.6 -> screen x 120..136, y 50..66.
  EXPECT_EQ(s.count(kGray, 120, 50, 136, 66), 256);
  // Cell (2, 1): x -0.2 .. 0.2, y 0.6 .. 0.2 -> screen x 152..168, y 66..82.
  EXPECT_EQ(s.count(kGray, 152, 66, 168, 82), 256);
  EXPECT_EQ(s.count(kGray, 0, 0, 320, 180), 512);
  EXPECT_TRUE(t.tile(1, 0).empty());
  EXPECT_EQ(t.tile(2, 1), SpriteRef("test/tile"));
}

TEST_F(Tiles, CellsChangedAfterADrawShowAtTheNextFrame) {
  auto& t = world.createObject("Tiles").addComponent<TileLayer>();
  t.transform().setPosition(Vec3(-1.0f, 1.0f, 0.0f));
  t.setSize(3, 2);
  t.setTile(0, 0, "test/tile");
  EXPECT_EQ(frame().count(kGray, 120, 50, 136, 66), 256);
  t.setTile(0, 0, SpriteRef());
  t.setTile(1, 0, "test/tile");
  Shot s = frame();
  EXPECT_EQ(s.count(kGray, 120, 50, 136, 66), 0) << "an emptied cell";
  EXPECT_EQ(s.count(kGray, 136, 50, 152, 66), 256) << "a filled one";
  t.setTiles(std::vector<SpriteRef>(6, SpriteRef("test/tile")));
  EXPECT_EQ(frame().count(kGray, 0, 0, 320, 180), 6 * 256) << "every cell replaced at once";
  t.setSize(3, 2);
  EXPECT_EQ(frame().count(kGray, 0, 0, 320, 180), 0) << "a resized grid starts empty";
}

TEST_F(Tiles, FlippedCellsMirrorInPlace) {
  auto& t = world.createObject("Tiles").addComponent<TileLayer>();
  t.tileSize = 0.1f;  // a 4x2 picture in 0.1-unit cells: drawn at its own size from the cell's corner
  t.setSize(2, 1);
  t.setTile(0, 0, "test/arrow");
  t.setTile(1, 0, "test/arrow", TileLayer::FlipX);
  const Shot s = frame();
  // Cell 0: bottom-left at (0, -0.1) -> picture spans screen x 160..164, y 92..94.
  EXPECT_EQ(s.at(160, 92), kRed);
  EXPECT_EQ(s.at(163, 92), kBlue);
  // Cell 1 starts 4 px to the right, mirrored.
  EXPECT_EQ(s.at(164, 92), kBlue);
  EXPECT_EQ(s.at(167, 92), kRed);
}

TEST_F(Tiles, ABigGridVisitsOnlyTheCellsOnScreen) {
  auto& t = world.createObject("Tiles").addComponent<TileLayer>();
  t.transform().setPosition(Vec3(-80.0f, 80.0f, 0.0f));
  t.width = t.height = 400;
  t.setTiles(std::vector<SpriteRef>(400 * 400, SpriteRef("test/tile")));
  const Shot s = frame();
  EXPECT_EQ(s.count(kGray, 0, 0, 320, 180), 320 * 180) << "the screen is covered";
  const auto& st = render->stats();
  EXPECT_LT(st.sprites + st.culled, 1000) << "of 160,000 cells only those near the view are looked at";
}

TEST_F(Tiles, NoSeamsAtInBetweenZoomLevels) {
  auto& t = world.createObject("Tiles").addComponent<TileLayer>();
  t.transform().setPosition(Vec3(-2.0f, 1.2f, 0.0f));
  t.width = 10;
  t.height = 6;
  t.setTiles(std::vector<SpriteRef>(60, SpriteRef("test/tile")));
  for (float h : {4.3f, 4.5f, 3.7f, 5.55f}) {
    camera->viewHeight = h;  // 41.9, 40, 48.6 and 32.4 canvas pixels per unit
    camera->transform().setPosition(Vec3(0.013f * h, -0.007f * h, 0.0f));
    const Shot s = frame();
    const Vec2 a = render->worldToScreen(Vec3(-1.9f, 1.1f, 0.0f)), b = render->worldToScreen(Vec3(1.9f, -1.1f, 0.0f));
    EXPECT_EQ(
        s.count(kBlack, static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y)), 0)
        << "view height " << h;
  }
}

}  // namespace
}  // namespace qb::test
