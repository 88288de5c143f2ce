#pragma once
// A grid of tiles drawn from atlases. The object's position is the top-left corner of the grid;
// columns run right and rows run down (row 0 is the top row, as in the map editor). Each cell's
// picture is drawn at its own pixel size, its bottom-left corner on the cell's bottom-left corner
// (so tiles up to four cells bigger than the grid stick up or out). Only the cells on screen are
// visited.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawSlot.h"
#include "engine/render/SpriteRef.h"

namespace qb {

class ComponentRegistry;

class TileLayer : public Component {
 public:
  enum Flip : std::uint8_t { FlipX = 1, FlipY = 2 };

  TileLayer();
  ~TileLayer() override;

  /// Grid size in cells.
  int width = 0;
  int height = 0;
  /// Cell pitch, world units (16 px tiles at 40 px per unit: 0.4).
  float tileSize = 0.4f;
  /// Optional per-cell flips (FlipX | FlipY), same layout; may be empty.
  std::vector<std::uint8_t> flips;
  /// Optional per-cell brightness, 0 (black) to 255 (as drawn), multiplying `color`; same
  /// layout; may be empty.
  std::vector<std::uint8_t> shades;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  std::string sortingLayer = "Default";
  int order = 0;

  /// Resizes the grid (cells cleared).
  void setSize(int w, int h);
  /// Sets one cell; out-of-range cells are ignored.
  void setTile(int x, int y, const SpriteRef& ref, std::uint8_t flip = 0);
  /// The sprite of a cell (empty when out of range).
  const SpriteRef& tile(int x, int y) const;
  /// One sprite per cell, row by row from the top; empty cells draw nothing.
  const std::vector<SpriteRef>& tiles() const { return tiles_; }
  /// Replaces every cell's sprite at once (row by row from the top).
  void setTiles(std::vector<SpriteRef> cells);
  /// Each cell's frame to draw (nullptr: nothing), looked up again only after the cells or the
  /// atlases change: drawing reads it for every cell on screen each frame.
  const std::vector<const SpriteFrame*>& frames() const;

  /// Grows with every change to the cells made through the calls above (and with data set by
  /// name); a cache of the drawn layer keeps the revision it was drawn at.
  std::uint64_t revision() const { return revision_; }
  /// The last revision at which the whole grid changed (size, all cells, data set by name).
  std::uint64_t wholeRevision() const { return wholeRevision_; }
  /// One cell set by setTile, and the revision that made it.
  struct Edit {
    std::uint64_t revision;
    std::uint32_t cell;  ///< row * width + column
  };
  /// The latest single-cell edits, oldest first, at most kEditsKept of them; edits from before
  /// wholeRevision() are dropped.
  const std::vector<Edit>& edits() const { return edits_; }
  static constexpr size_t kEditsKept = 256;

  void dataChanged() override {
    framesStale_ = true;
    changedWhole();
  }
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void registerClass(ComponentRegistry& r);

  DrawSlot drawSlot_;  // engine-internal

 private:
  std::vector<SpriteRef> tiles_;
  mutable std::vector<const SpriteFrame*> frames_;
  mutable std::uint32_t framesGen_ = 0;  // atlas library generation the frames belong to
  mutable bool framesStale_ = true;
  std::uint64_t revision_ = 1, wholeRevision_ = 1;
  std::vector<Edit> edits_;
  void changedWhole();
};

}  // namespace qb
