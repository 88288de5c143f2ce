/*
 * Finds which tileset owns a tile id and where that tile's pixels lie, either a picture of its own
 * or a cell of the tileset's sheet.
 */
#include "engine/tiled/MapTileLayer.h"

#include "engine/core/DataRange.h"

namespace qb {

// Takes the largest first id not above `gid`: with sets starting at 1 and 101, id 150 gives the
// second.
const Tileset* tilesetOf(const std::vector<Tileset>& sets, std::uint32_t gid) {
  const Tileset* best = nullptr;
  for (const Tileset& t : sets)
    if (t.firstGid <= gid && (!best || t.firstGid > best->firstGid)) best = &t;
  return best;
}

std::optional<TileSource> MapTileLayer::source(std::uint32_t gid) const {
  if (gid == 0 || !tilesets) return std::nullopt;
  const Tileset* t = tilesetOf(*tilesets, gid);
  if (!t) return std::nullopt;
  const int id = static_cast<int>(gid - t->firstGid);
  TileSource s;
  s.tileset = t;
  if (auto it = t->tileImages.find(id); it != t->tileImages.end()) {
    s.image = it->second.path;
    s.width = it->second.width;
    s.height = it->second.height;
    return s;
  }
  // Without columns the sheet can't be divided; a tile count of 0 skips the upper check.
  if (t->columns <= 0 || (t->tileCount > 0 && id >= t->tileCount)) return std::nullopt;
  s.image = t->image;
  // In 64 bits: an id far past the picture must not wrap back into it.
  const long long x = t->margin + static_cast<long long>(id % t->columns) * (t->tileWidth + t->spacing);
  // With 10 columns, 16 px tiles, margin 1 and spacing 2, id 37 lies at x = 1 + 7 * 18 = 127, y =
  // 1 + 3 * 18 = 55.
  const long long y = t->margin + static_cast<long long>(id / t->columns) * (t->tileHeight + t->spacing);
  if (x > limits::kImageSide || y > limits::kImageSide) return std::nullopt;
  s.x = static_cast<int>(x);
  s.y = static_cast<int>(y);
  s.width = t->tileWidth;
  s.height = t->tileHeight;
  return s;
}

}  // namespace qb
