#pragma once
// Tile layers drawn once: a layer's tiles are composed into pictures of kChunk x kChunk canvas
// pixels (made when first seen), and each frame copies the pictures that show instead of drawing
// every tile. Used only where that gives the very pixels drawing tile by tile gives: the layer
// upright at a whole number of pixels per texel, every tile opaque or clear (so drawing one over
// another replaces, and the order of copying cannot matter), no tile bigger than the reach of the
// tile-by-tile walk, and the layer's position far enough from half a pixel that every tile rounds
// to the same whole pixel as it does alone. Otherwise the layer is drawn tile by tile, as before.
// A cell set through TileLayer::setTile remakes only the pictures that cell touches. A picture
// keeps only the stretches of each row that tiles drew, and copies just those.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Canvas.h"

namespace qb {

class TileLayer;

class TileChunkCache {
 public:
  /// Side of a cached picture, canvas pixels.
  static constexpr int kChunk = 128;
  /// Most bytes kept over all layers (16 MiB); the pictures used longest ago go first.
  static constexpr size_t kMaxBytes = size_t{16} << 20;
  /// Frames a layer may go undrawn before its pictures are dropped.
  static constexpr long kForgetAfterFrames = 240;

  struct Counters {
    int chunksBuilt = 0;   ///< pictures made this frame
    int chunksDrawn = 0;   ///< pictures copied this frame
    int layersCached = 0;  ///< layers drawn from pictures
    int layersDirect = 0;  ///< layers drawn tile by tile
  };

  /// Draws the layer from its pictures into `target` when that draws the same pixels as its tiles
  /// one by one through `layerToCanvas` (the layer's matrix times the world's); false, with
  /// nothing drawn, when it would not.
  bool draw(Canvas& target, const TileLayer& layer, const Mat4& layerToCanvas, Counters& counters);
  /// Ends a frame: forgets layers not drawn for a while and keeps the bytes within kMaxBytes.
  void endFrame();
  /// Forgets every picture.
  void clear();
  /// Bytes held in pictures now.
  size_t bytes() const { return bytes_; }

 private:
  struct Tile {
    std::uint32_t cell;
    int x0, y0, x1, y1;  // pixels covered, layer pixels (0, 0 is the rounded layer origin)
    int ox, oy;          // the whole-pixel origin the tile is drawn from
  };
  // A stretch of drawn pixels in a row of a picture, kept at `at` in the picture's pixels.
  struct Run {
    std::uint16_t x, n;
    std::uint32_t at;
  };
  struct Chunk {
    std::vector<std::uint32_t> tiles;  // indices into Entry::tiles, in drawing order
    bool built = false, empty = true;
    long lastUsed = 0;
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;   // the drawn stretches' pixels, one after another
    std::vector<std::uint32_t> rowRuns;  // per row: its first run in `runs`; one more at the end
    std::vector<Run> runs;
    size_t bytes() const { return pixels.size() * 4 + runs.size() * sizeof(Run) + rowRuns.size() * 4; }
  };
  struct Entry {
    // What the pictures were made for.
    const TileLayer* layer = nullptr;
    std::uint64_t serial = 0, revision = 0;
    std::uint32_t atlasGeneration = 0;
    float m00 = 0.0f, m11 = 0.0f, tileSize = 0.0f;
    int sx = 0, sy = 0, width = 0, height = 0;
    Color color;
    const void* shades = nullptr;
    size_t shadeCount = 0;
    const void* flips = nullptr;
    size_t flipCount = 0;
    bool cacheable = false;
    bool contentOk = false;  // the tiles themselves can be cached (at some scale)
    // Where the tiles land, and how near a pixel edge their unrounded origins come.
    std::vector<Tile> tiles;
    std::vector<std::int32_t> tileOfCell;  // per cell: index into tiles, or -1
    float maxX = 0.0f, maxY = 0.0f;        // largest |local coordinate| of a tile origin, world units
    float loX = 0.0f, hiX = 0.0f;          // least and most an unrounded offset exceeds its whole number
    float loY = 0.0f, hiY = 0.0f;
    int gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0, cols = 0, rows = 0;  // the grid of pictures, layer pixels
    std::vector<Chunk> chunks;
    long lastUsed = 0;
  };

  bool matches(const Entry& e, const TileLayer& t, const Mat4& m) const;
  /// Works out where the tiles land at this scale; `sameTiles`: only the scale moved, so pictures
  /// whose tiles land where they did are kept.
  void rebuild(Entry& e, const TileLayer& t, const Mat4& m, bool sameTiles);
  void applyEdits(Entry& e, const TileLayer& t);
  void buildChunk(Entry& e, const TileLayer& t, Chunk& c, int ci, int cj);
  void dropChunk(Chunk& c);

  std::unordered_map<std::uint64_t, Entry> entries_;  // by the layer's draw serial
  long frame_ = 1;
  size_t bytes_ = 0;
  Canvas scratch_;
};

}  // namespace qb
