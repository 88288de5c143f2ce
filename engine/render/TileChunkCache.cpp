/*
 * Draws tile layers from prebuilt pictures of kChunk by kChunk pixels instead of tile by tile.
 * Each layer has an entry, found by its draw slot's serial, holding whole-pixel tile positions and
 * a grid of pictures. Drawing first brings the entry up to date, by a full rebuild or by applying
 * the listed edits, then checks that one whole-pixel offset fits every tile, and copies the
 * pictures under the canvas, building those it lacks. When a check fails the caller has to draw
 * the layer itself. The end-of-frame call ages entries and trims memory, so it belongs after the
 * frame's draws.
 */
#include "engine/render/TileChunkCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Atlas.h"
#include "engine/render/TileLayer.h"

namespace qb {

namespace {

// The renderer's test for a scale it snaps to whole pixels.
bool nearWhole(float v) { return std::fabs(v - std::round(v)) < 1e-3f && std::fabs(v) > 0.5f; }

// Tiles drawn one by one reach four cells past the view; a bigger tile could show there only
// partly, so a layer holding one is not cached.
constexpr float kReachCells = 4.0f;

}  // namespace

// Compares everything the pictures were made from except the zoom, which draw tests on its own
// because a small change of zoom need not cost a rebuild. Single-cell edits pass here too and go
// to applyEdits; only a revision of the whole layer newer than the entry fails.
bool TileChunkCache::matches(const Entry& e, const TileLayer& t, const Mat4&) const {
  return e.layer == &t && e.serial == t.drawSlot_.serial && e.atlasGeneration == AtlasLibrary::global().generation() &&
         e.width == t.width && e.height == t.height && e.tileSize == t.tileSize && e.color.r == t.color.r &&
         e.color.g == t.color.g && e.color.b == t.color.b && e.color.a == t.color.a &&
         e.shades == static_cast<const void*>(t.shades.data()) && e.shadeCount == t.shades.size() &&
         e.flips == static_cast<const void*>(t.flips.data()) && e.flipCount == t.flips.size() &&
         t.wholeRevision() <= e.revision;
}

void TileChunkCache::dropChunk(Chunk& c) {
  // Only a built picture is counted in bytes_, and its size has to be read before the vectors are
  // emptied. The tile list stays, so buildChunk can make the picture again.
  if (c.built) bytes_ -= c.bytes();
  c.built = false;
  c.empty = true;
  c.pixels = {};
  c.rowRuns = {};
  c.runs = {};
}

// Works out the entry from nothing: checks the tiles, finds their whole-pixel places, then lays
// the grid over them. No pixels are drawn here. `sameTiles` is the caller's word that only the
// zoom differs, which allows the old pictures to be kept.
void TileChunkCache::rebuild(Entry& e, const TileLayer& t, const Mat4& m, bool sameTiles) {
  // Kept aside: at the same scale the tiles may land where they did, and the pictures still hold.
  std::vector<Chunk> oldChunks = std::move(e.chunks);
  std::vector<Tile> oldTiles = std::move(e.tiles);
  const bool couldKeep = sameTiles && e.cacheable;
  const int oldSx = e.sx, oldSy = e.sy, oldGx0 = e.gx0, oldGy0 = e.gy0, oldGx1 = e.gx1, oldGy1 = e.gy1;
  // Whichever return is taken, the old pictures leave bytes_ when this goes out of scope. The path
  // that keeps them empties oldChunks first.
  struct Release {
    TileChunkCache& cache;
    std::vector<Chunk>& chunks;
    ~Release() {
      for (Chunk& c : chunks) cache.dropChunk(c);
    }
  } release{*this, oldChunks};
  e.chunks.clear();
  e.tiles.clear();
  e.cols = e.rows = 0;
  e.layer = &t;
  e.serial = t.drawSlot_.serial;
  e.revision = t.revision();
  e.atlasGeneration = AtlasLibrary::global().generation();
  e.width = t.width;
  e.height = t.height;
  e.tileSize = t.tileSize;
  e.color = t.color;
  e.shades = t.shades.data();
  e.shadeCount = t.shades.size();
  e.flips = t.flips.data();
  e.flipCount = t.flips.size();
  // The zoom the tile offsets are worked out at; draw measures later drift against it.
  e.m00 = m[0][0];
  e.m11 = m[1][1];
  // Both stay false on an early return. contentOk alone becoming true means the tiles are fit but
  // this zoom is not, so draw tries again at another zoom.
  e.cacheable = false;
  e.contentOk = false;
  e.maxX = e.maxY = 0.0f;
  // An inside-out range: a remainder after rounding lies between -0.5 and 0.5, so the first tile
  // sets both ends.
  e.loX = e.loY = 0.5f;
  e.hiX = e.hiY = -0.5f;

  const std::vector<const SpriteFrame*>& frames = t.frames();
  const size_t cells = std::min(frames.size(), static_cast<size_t>(t.width) * static_cast<size_t>(t.height));
  e.tileOfCell.assign(cells, -1);
  // One picture scale for the whole layer, every tile opaque or clear and within reach.
  float ppa = 0.0f;
  const float ts = t.tileSize;
  for (size_t i = 0; i < cells; ++i) {
    const SpriteFrame* f = frames[i];
    if (!f) continue;
    // The pictures are copied without blending, so one half-transparent pixel in a tile rules the
    // layer out.
    if (!f->ink || !f->ink->allBinary) return;
    const float p = f->atlas->pixelsPerUnit();
    if (ppa == 0.0f) ppa = p;
    else if (p != ppa) return;
    if (static_cast<float>(f->w) / p > kReachCells * ts || static_cast<float>(f->h) / p > kReachCells * ts) return;
  }
  e.contentOk = true;
  if (ppa == 0.0f) {  // no tile at all: nothing to draw, nothing to cache
    e.cacheable = true;
    e.sx = e.sy = 1;
    e.cols = e.rows = 0;
    return;
  }
  // The scale each tile is drawn at, as the renderer works it out.
  const float inv = 1.0f / ppa;
  // Screen pixels per picture pixel. With 16 pixels per unit, m[0][0] = 48 gives 3 and passes; 40
  // gives 2.5 and is refused. The y entry is negative because canvas rows run downwards, hence the
  // minus.
  const float ax = m[0][0] * inv, ay = m[1][1] * -inv;
  if (!nearWhole(ax) || !nearWhole(ay) || std::round(ax) < 1.0f || std::round(ay) < 1.0f) return;
  e.sx = static_cast<int>(std::round(ax));
  e.sy = static_cast<int>(std::round(ay));

  int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
  bool any = false;
  for (size_t i = 0; i < cells; ++i) {
    const SpriteFrame* f = frames[i];
    if (!f) continue;
    const int col = static_cast<int>(i % static_cast<size_t>(t.width)),
              r = static_cast<int>(i / static_cast<size_t>(t.width));
    const std::uint8_t flip = i < t.flips.size() ? t.flips[i] : 0;
    const bool fx = flip & TileLayer::FlipX, fy = flip & TileLayer::FlipY;
    // The same sums as the tile-by-tile drawing, so the same numbers.
    const float w = static_cast<float>(f->w) / ppa, h = static_cast<float>(f->h) / ppa;
    // The origin is the corner the picture is drawn from, so a mirrored tile starts at its far
    // edge. With tile size 1, a 16-pixel picture at 16 per unit and scale 3, column 2 has lx = 2
    // and ox = 96, covering 96 to 144. Flipped, lx = 3 and ox = 144, and x0 = 144 - 48 = 96: the
    // same pixels.
    const float lx = static_cast<float>(col) * ts + (fx ? w : 0.0f);
    const float ly = -static_cast<float>(r + 1) * ts + (fy ? 0.0f : h);
    const double px = static_cast<double>(e.m00) * lx, py = static_cast<double>(e.m11) * ly;
    const double nx = std::round(px), ny = std::round(py);
    // What rounding took from each origin. The extremes over all tiles tell draw whether one
    // offset can serve the whole layer.
    e.loX = std::min(e.loX, static_cast<float>(px - nx));
    e.hiX = std::max(e.hiX, static_cast<float>(px - nx));
    e.loY = std::min(e.loY, static_cast<float>(py - ny));
    e.hiY = std::max(e.hiY, static_cast<float>(py - ny));
    e.maxX = std::max(e.maxX, std::fabs(lx));
    e.maxY = std::max(e.maxY, std::fabs(ly));
    Tile tile;
    tile.cell = static_cast<std::uint32_t>(i);
    tile.ox = static_cast<int>(nx);
    tile.oy = static_cast<int>(ny);
    const int wpx = f->w * e.sx, hpx = f->h * e.sy;
    tile.x0 = fx ? tile.ox - wpx : tile.ox;
    tile.x1 = tile.x0 + wpx;
    tile.y0 = fy ? tile.oy - hpx : tile.oy;
    tile.y1 = tile.y0 + hpx;
    if (!any) {
      bx0 = tile.x0, by0 = tile.y0, bx1 = tile.x1, by1 = tile.y1;
      any = true;
    } else {
      bx0 = std::min(bx0, tile.x0), by0 = std::min(by0, tile.y0);
      bx1 = std::max(bx1, tile.x1), by1 = std::max(by1, tile.y1);
    }
    e.tileOfCell[i] = static_cast<std::int32_t>(e.tiles.size());
    e.tiles.push_back(tile);
  }
  e.gx0 = bx0;
  e.gy0 = by0;
  e.gx1 = bx1;
  e.gy1 = by1;
  // Pictures hold pixels relative to the grid, so equal scale, bounds and tiles mean equal pixels.
  // A tile retired by applyEdits still counts in the old list, which makes the sizes differ and
  // the pictures be made anew.
  if (couldKeep && e.sx == oldSx && e.sy == oldSy && bx0 == oldGx0 && by0 == oldGy0 && bx1 == oldGx1 && by1 == oldGy1 &&
      oldTiles.size() == e.tiles.size() &&
      std::equal(oldTiles.begin(), oldTiles.end(), e.tiles.begin(), [](const Tile& a, const Tile& b) {
        return a.cell == b.cell && a.ox == b.ox && a.oy == b.oy && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 &&
               a.y1 == b.y1;
      })) {
    e.cols = (bx1 - bx0 + kChunk - 1) / kChunk;
    e.rows = (by1 - by0 + kChunk - 1) / kChunk;
    e.chunks = std::move(oldChunks);
    oldChunks.clear();
    e.cacheable = true;
    return;
  }
  // Rounded up: a width of kChunk + 1 takes two columns.
  e.cols = (bx1 - bx0 + kChunk - 1) / kChunk;
  e.rows = (by1 - by0 + kChunk - 1) / kChunk;
  e.chunks.resize(static_cast<size_t>(e.cols) * static_cast<size_t>(e.rows));
  // A tile across a border is listed in every picture it overlaps. x1 and y1 are exclusive, so the
  // last pixel is one less; without that, a tile ending on a border would be listed in the next
  // picture too. Walking the tiles in cell order leaves each list in drawing order.
  for (size_t k = 0; k < e.tiles.size(); ++k) {
    const Tile& tile = e.tiles[k];
    const int i0 = (tile.x0 - bx0) / kChunk, i1 = (tile.x1 - 1 - bx0) / kChunk;
    const int j0 = (tile.y0 - by0) / kChunk, j1 = (tile.y1 - 1 - by0) / kChunk;
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
        e.chunks[static_cast<size_t>(j) * static_cast<size_t>(e.cols) + static_cast<size_t>(i)].tiles.push_back(
            static_cast<std::uint32_t>(k));
  }
  e.cacheable = true;
}

// Replaces only the edited tiles and drops the pictures they touch. Setting e.revision to 0 is the
// signal that this can't be done, and draw answers it with a full rebuild, so leaving halfway
// through the edits does no harm.
void TileChunkCache::applyEdits(Entry& e, const TileLayer& t) {
  // The list's first edit must directly follow the entry or be older. An entry at revision 7 can
  // use a list starting at 8, but not one starting at 9, since edit 8 is gone.
  const std::vector<TileLayer::Edit>& edits = t.edits();
  // Every edit since the pictures were made must still be listed; otherwise make them anew.
  if (edits.empty() || edits.front().revision > e.revision + 1 || !e.cacheable || e.cols == 0) {
    e.revision = 0;  // forces a rebuild
    return;
  }
  const std::vector<const SpriteFrame*>& frames = t.frames();
  const float ts = t.tileSize;
  std::vector<size_t> touched;
  // Notes the pictures under a rectangle, held within the grid. An empty rectangle, such as that
  // of a tile already gone, touches none.
  auto touch = [&](int x0, int y0, int x1, int y1) {
    if (x1 <= x0 || y1 <= y0) return;
    const int i0 = std::max(0, (x0 - e.gx0) / kChunk), i1 = std::min(e.cols - 1, (x1 - 1 - e.gx0) / kChunk);
    const int j0 = std::max(0, (y0 - e.gy0) / kChunk), j1 = std::min(e.rows - 1, (y1 - 1 - e.gy0) / kChunk);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) touched.push_back(static_cast<size_t>(j) * static_cast<size_t>(e.cols) + i);
  };
  for (const TileLayer::Edit& ed : edits) {
    if (ed.revision <= e.revision) continue;
    const size_t i = ed.cell;
    if (i >= e.tileOfCell.size()) {
      e.revision = 0;
      return;
    }
    const std::int32_t old = e.tileOfCell[i];
    if (old >= 0) {
      Tile& was = e.tiles[static_cast<size_t>(old)];
      touch(was.x0, was.y0, was.x1, was.y1);
      // The tile gets no width instead of being erased, because the pictures refer to tiles by
      // index and erasing would shift all the later ones.
      was.x1 = was.x0;  // gone (replaced below when the cell still holds a tile)
      e.tileOfCell[i] = -1;
    }
    const SpriteFrame* f = i < frames.size() ? frames[i] : nullptr;
    if (!f) continue;
    const float ppa = f->atlas->pixelsPerUnit();
    const float inv = 1.0f / ppa;
    // Checked against the entry's own zoom, not the current one, so the new tile's offset agrees
    // with those beside it.
    if (!f->ink || !f->ink->allBinary || static_cast<int>(std::round(e.m00 * inv)) != e.sx ||
        static_cast<int>(std::round(e.m11 * -inv)) != e.sy || static_cast<float>(f->w) / ppa > kReachCells * ts ||
        static_cast<float>(f->h) / ppa > kReachCells * ts) {
      e.revision = 0;
      return;
    }
    const int col = static_cast<int>(i % static_cast<size_t>(t.width)),
              r = static_cast<int>(i / static_cast<size_t>(t.width));
    const std::uint8_t flip = i < t.flips.size() ? t.flips[i] : 0;
    const bool fx = flip & TileLayer::FlipX, fy = flip & TileLayer::FlipY;
    const float w = static_cast<float>(f->w) / ppa, h = static_cast<float>(f->h) / ppa;
    const float lx = static_cast<float>(col) * ts + (fx ? w : 0.0f);
    const float ly = -static_cast<float>(r + 1) * ts + (fy ? 0.0f : h);
    const double px = static_cast<double>(e.m00) * lx, py = static_cast<double>(e.m11) * ly;
    Tile tile;
    tile.cell = static_cast<std::uint32_t>(i);
    tile.ox = static_cast<int>(std::round(px));
    tile.oy = static_cast<int>(std::round(py));
    const int wpx = f->w * e.sx, hpx = f->h * e.sy;
    tile.x0 = fx ? tile.ox - wpx : tile.ox;
    tile.x1 = tile.x0 + wpx;
    tile.y0 = fy ? tile.oy - hpx : tile.oy;
    tile.y1 = tile.y0 + hpx;
    // A tile outside the grid of pictures, or off the whole pixel: make everything anew.
    if (tile.x0 < e.gx0 || tile.y0 < e.gy0 || tile.x1 > e.gx1 || tile.y1 > e.gy1 || std::fabs(px - tile.ox) > 0.05 ||
        std::fabs(py - tile.oy) > 0.05) {
      e.revision = 0;
      return;
    }
    // The ranges only widen here. A removed tile's remainder stays counted until the next rebuild,
    // which can make draw's test stricter but never looser.
    e.loX = std::min(e.loX, static_cast<float>(px - tile.ox));
    e.hiX = std::max(e.hiX, static_cast<float>(px - tile.ox));
    e.loY = std::min(e.loY, static_cast<float>(py - tile.oy));
    e.hiY = std::max(e.hiY, static_cast<float>(py - tile.oy));
    e.maxX = std::max(e.maxX, std::fabs(lx));
    e.maxY = std::max(e.maxY, std::fabs(ly));
    e.tileOfCell[i] = static_cast<std::int32_t>(e.tiles.size());
    e.tiles.push_back(tile);
    touch(tile.x0, tile.y0, tile.x1, tile.y1);
  }
  e.revision = t.revision();
  // Several edits may touch one picture; after this each is dropped and listed again once.
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  // The touched pictures list their tiles again, in cell order (the order they are drawn in).
  for (size_t ci : touched) {
    Chunk& c = e.chunks[ci];
    dropChunk(c);
    c.tiles.clear();
    const int i = static_cast<int>(ci % static_cast<size_t>(e.cols)),
              j = static_cast<int>(ci / static_cast<size_t>(e.cols));
    const int x0 = e.gx0 + i * kChunk, y0 = e.gy0 + j * kChunk;
    // Replacement tiles were added at the end of e.tiles, so index order is no longer cell order.
    // The sort below restores it, which matters where big tiles overlap.
    for (size_t k = 0; k < e.tiles.size(); ++k) {
      const Tile& tile = e.tiles[k];
      if (tile.x1 > x0 && tile.x0 < x0 + kChunk && tile.y1 > y0 && tile.y0 < y0 + kChunk && tile.x1 > tile.x0)
        c.tiles.push_back(static_cast<std::uint32_t>(k));
    }
    std::sort(c.tiles.begin(), c.tiles.end(),
              [&](std::uint32_t a, std::uint32_t b) { return e.tiles[a].cell < e.tiles[b].cell; });
  }
}

// Draws one picture on the shared scratch canvas, then keeps only its opaque stretches. The
// picture must not be built yet, as its size is added to bytes_. It is marked built even when
// nothing shows, so an empty one isn't tried again each frame.
void TileChunkCache::buildChunk(Entry& e, const TileLayer& t, Chunk& c, int ci, int cj) {
  const int x0 = e.gx0 + ci * kChunk, y0 = e.gy0 + cj * kChunk;
  // Pictures in the last column and row stop at the grid's edge and may be smaller than kChunk.
  const int w = std::min(kChunk, e.gx1 - x0), h = std::min(kChunk, e.gy1 - y0);
  c.built = true;
  c.empty = true;
  if (c.tiles.empty()) return;
  scratch_.resize(w, h);  // cleared
  const std::vector<const SpriteFrame*>& frames = t.frames();
  for (std::uint32_t k : c.tiles) {
    const Tile& tile = e.tiles[k];
    if (tile.x1 <= tile.x0) continue;
    const size_t i = tile.cell;
    const SpriteFrame* f = frames[i];
    const std::uint8_t flip = i < t.flips.size() ? t.flips[i] : 0;
    Color tint = t.color;
    // A shade darkens the colour and leaves alpha alone: 51 gives 51 / 255 = 0.2 of each channel.
    // Pixels must stay opaque for the plain copy in draw.
    if (i < t.shades.size()) {
      const float s = static_cast<float>(t.shades[i]) / 255.0f;
      tint = Color(tint.r * s, tint.g * s, tint.b * s, tint.a);
    }
    QuadJob q;
    q.image = &f->atlas->image();
    q.sx = f->x;
    q.sy = f->y;
    q.sw = f->w;
    q.sh = f->h;
    // Relative to this picture's corner, so it is negative for a tile that begins in the picture
    // before.
    q.origin = Vec2(static_cast<float>(tile.ox - x0), static_cast<float>(tile.oy - y0));
    q.ax = Vec2(static_cast<float>((flip & TileLayer::FlipX) ? -e.sx : e.sx), 0.0f);
    q.ay = Vec2(0.0f, static_cast<float>((flip & TileLayer::FlipY) ? -e.sy : e.sy));
    q.r = toByte(tint.r);
    q.g = toByte(tint.g);
    q.b = toByte(tint.b);
    q.a = toByte(tint.a);
    q.seed = f->seed;
    q.ink = f->ink.get();
    scratch_.draw(q);
  }
  if (scratch_.dirty().empty()) return;
  c.w = w;
  c.h = h;
  // One entry more than there are rows: the runs of row y go from rowRuns[y] up to rowRuns[y + 1],
  // and the last entry closes the last row.
  c.rowRuns.resize(static_cast<size_t>(h) + 1);
  for (int y = 0; y < h; ++y) {
    c.rowRuns[static_cast<size_t>(y)] = static_cast<std::uint32_t>(c.runs.size());
    const std::uint32_t* row = scratch_.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    // A pixel of 0 is clear. The row 0 0 A B 0 C gives a run of 2 at x = 2 and a run of 1 at x =
    // 5, their pixels stored one after the other. Positions and lengths are 16-bit, which limits
    // how big kChunk may be.
    for (int x = 0; x < w;) {
      while (x < w && !row[x]) ++x;
      const int x0 = x;
      while (x < w && row[x]) ++x;
      if (x > x0) {
        c.runs.push_back({static_cast<std::uint16_t>(x0), static_cast<std::uint16_t>(x - x0),
                          static_cast<std::uint32_t>(c.pixels.size())});
        c.pixels.insert(c.pixels.end(), row + x0, row + x);
      }
    }
  }
  c.pixels.shrink_to_fit();
  c.runs.shrink_to_fit();
  c.rowRuns[static_cast<size_t>(h)] = static_cast<std::uint32_t>(c.runs.size());
  c.empty = c.runs.empty();
  bytes_ += c.bytes();
}

// True means the layer is dealt with, even if nothing of it was on the canvas; false leaves the
// target untouched and the caller draws the tiles. The scale tests are written as negations so
// that a NaN fails them too.
bool TileChunkCache::draw(Canvas& target, const TileLayer& t, const Mat4& m, Counters& counters) {
  // Mirrored layers, and tints with alpha, are drawn tile by tile (turned ones too, below, unless
  // the turn is so slight that the renderer draws the tiles upright).
  if (!(m[0][0] > 0.0f) || !(m[1][1] < 0.0f) || t.color.a < 1.0f || !std::isfinite(m[3][0]) ||
      !std::isfinite(m[3][1]) || !std::isfinite(m[0][1]) || !std::isfinite(m[1][0])) {
    ++counters.layersDirect;
    return false;
  }
  Entry& e = entries_[t.drawSlot_.serial];
  if (!matches(e, t, m)) {
    rebuild(e, t, m, false);
  } else if (t.revision() != e.revision) {
    applyEdits(e, t);
    if (e.revision == 0) {
      rebuild(e, t, m, false);
    }
  }
  // A layer wholly off the canvas, by more than its rounding and drift could move it, draws
  // nothing either way.
  if (e.cacheable && e.cols > 0) {
    // The most an origin can have moved since e was worked out: the change of zoom times the
    // farthest tile, plus the slight turn, plus 2 pixels for rounding.
    const double slackX = std::fabs(static_cast<double>(m[0][0]) - e.m00) * e.maxX + std::fabs(m[1][0]) * e.maxY + 2.0,
                 slackY = std::fabs(static_cast<double>(m[1][1]) - e.m11) * e.maxY + std::fabs(m[0][1]) * e.maxX + 2.0;
    const double tx = m[3][0], ty = m[3][1];
    if (tx + e.gx1 + slackX < 0.0 || tx + e.gx0 - slackX > target.width() || ty + e.gy1 + slackY < 0.0 ||
        ty + e.gy0 - slackY > target.height()) {
      e.lastUsed = frame_;
      ++counters.layersCached;
      return true;
    }
  }
  // Where every tile lands this frame: its offset plus one whole number per axis, as long as the
  // unrounded origins of all tiles (the offset's own remainder, its drift since the zoom it was
  // worked out at, the float roundings) round to the same one.
  int ox = 0, oy = 0;
  // Tests that all tiles round to one offset, and leaves it in ox and oy. With t = 100.2 and
  // remainders from -0.1 to 0.2, both ends round to 100 and the offset holds. With t = 100.4 they
  // give 100 and 101, so some tiles would land a pixel away from where they are drawn singly.
  const auto holds = [&](const Entry& x) {
    if (!x.cacheable) return false;
    if (x.cols == 0) return true;
    // `cross`: how far a slight turn moves an origin along this axis.
    const auto axis = [](double t, double m, double mb, float lo, float hi, float maxL, double cross, int& out) {
      const double drift = std::fabs(m - mb) * maxL + cross;
      // Two float roundings (the product and the sum), each within half a unit in the last place.
      const double slack = drift + std::ldexp(std::fabs(m) * maxL + std::fabs(t) + 1.0, -22) + 1e-3;
      const double a = std::floor(t + lo - slack + 0.5), b = std::floor(t + hi + slack + 0.5);
      out = static_cast<int>(a);
      return a == b && std::fabs(t) < 1e7;
    };
    return axis(m[3][0], m[0][0], x.m00, x.loX, x.hiX, x.maxX, std::fabs(m[1][0]) * x.maxY, ox) &&
           axis(m[3][1], m[1][1], x.m11, x.loY, x.hiY, x.maxY, std::fabs(m[0][1]) * x.maxX, oy);
  };
  // One tile answers for all, since rebuild refuses mixed picture scales and applyEdits demands
  // the same rounded scale.
  const auto scaleHolds = [&](const Entry& x) {
    if (x.cols == 0) return true;
    const SpriteFrame* any = nullptr;
    for (const SpriteFrame* f : t.frames())
      if (f) {
        any = f;
        break;
      }
    if (!any) return true;
    const float inv = 1.0f / any->atlas->pixelsPerUnit();
    const float ax = m[0][0] * inv, ay = m[1][1] * -inv;
    // The renderer's own test for drawing a picture upright.
    if (!(std::fabs(m[0][1] * inv) < 1e-4f) || !(std::fabs(m[1][0] * inv) < 1e-4f)) return false;
    return nearWhole(ax) && nearWhole(ay) && static_cast<int>(std::round(ax)) == x.sx &&
           static_cast<int>(std::round(ay)) == x.sy;
  };
  // Tiles that failed their own checks aren't tried again for a new zoom, as no zoom would mend
  // them.
  if (e.contentOk && (m[0][0] != e.m00 || m[1][1] != e.m11) && (!scaleHolds(e) || !holds(e))) {
    // Another zoom: the offsets again at this scale (the pictures too if the scale changed).
    rebuild(e, t, m, true);
  }
  // Asked again because the rebuild may have failed or moved the remainders. This call of holds
  // also sets the ox and oy used below.
  if (!e.cacheable || !holds(e) || !scaleHolds(e)) {
    ++counters.layersDirect;
    return false;
  }
  e.lastUsed = frame_;
  ++counters.layersCached;
  if (e.cols == 0) return true;
  // The pictures under the canvas.
  const int ax0 = -ox - e.gx0, ay0 = -oy - e.gy0;  // canvas (0, 0) in grid pixels
  // Integer division cuts towards zero, so a negative start is rounded down by hand before it is
  // held at 0.
  const int i0 = std::max(0, ax0 >= 0 ? ax0 / kChunk : -((-ax0 + kChunk - 1) / kChunk));
  const int j0 = std::max(0, ay0 >= 0 ? ay0 / kChunk : -((-ay0 + kChunk - 1) / kChunk));
  const int i1 = std::min(e.cols - 1, (ax0 + target.width() - 1) / kChunk);
  const int j1 = std::min(e.rows - 1, (ay0 + target.height() - 1) / kChunk);
  // When the canvas ends just before the grid, the cut towards zero above still names picture 0,
  // so that case leaves here.
  if (ax0 + target.width() <= 0 || ay0 + target.height() <= 0) return true;
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      Chunk& c = e.chunks[static_cast<size_t>(j) * static_cast<size_t>(e.cols) + static_cast<size_t>(i)];
      // Pictures are made when they first come under the canvas, so a large layer costs only what
      // has been seen.
      if (!c.built) {
        buildChunk(e, t, c, i, j);
        ++counters.chunksBuilt;
      }
      c.lastUsed = frame_;
      if (c.empty) continue;
      // Every drawn pixel is opaque: its stretches are copied over whatever lies below.
      const int cx = ox + e.gx0 + i * kChunk, cy = oy + e.gy0 + j * kChunk;
      const int y0 = std::max(0, cy), y1 = std::min(target.height(), cy + c.h);
      const int x0 = std::max(0, cx), x1 = std::min(target.width(), cx + c.w);
      if (y0 >= y1 || x0 >= x1) continue;
      std::uint32_t* px = target.data();
      const size_t tw = static_cast<size_t>(target.width());
      for (int y = y0; y < y1; ++y) {
        const int r = y - cy;
        std::uint32_t* dst = px + static_cast<size_t>(y) * tw;
        const std::uint32_t k1 = c.rowRuns[static_cast<size_t>(r) + 1];
        for (std::uint32_t k = c.rowRuns[static_cast<size_t>(r)]; k < k1; ++k) {
          const Run& run = c.runs[k];
          const int rx = cx + run.x;
          // Cuts the run to the canvas and skips the same number of stored pixels. With cx = -10,
          // a run of 20 at x = 4 starts at rx = -6: 14 pixels are copied to column 0, beginning 6
          // into the run.
          const int a = std::max(x0, rx), b = std::min(x1, rx + run.n);
          if (a < b)
            std::memcpy(dst + a, c.pixels.data() + run.at + (a - rx),
                        static_cast<size_t>(b - a) * sizeof(std::uint32_t));
        }
      }
      target.markDirty(PixelRect{x0, y0, x1, y1});
      ++counters.chunksDrawn;
    }
  return true;
}

// Forgets layers not drawn from the cache for a while, then brings the pictures back under the
// memory limit. A layer that keeps being drawn directly doesn't refresh lastUsed, so its entry
// goes too and is worked out afresh.
void TileChunkCache::endFrame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > kForgetAfterFrames) {
      // Dropped one by one before the erase, so that bytes_ stays true to what is held.
      for (Chunk& c : it->second.chunks) dropChunk(c);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  if (bytes_ > kMaxBytes) {
    // The pictures used longest ago go first; this frame's stay.
    std::vector<Chunk*> built;
    for (auto& [serial, e] : entries_)
      for (Chunk& c : e.chunks)
        if (c.built && !c.empty && c.lastUsed < frame_) built.push_back(&c);
    std::sort(built.begin(), built.end(), [](const Chunk* a, const Chunk* b) { return a->lastUsed < b->lastUsed; });
    // Stops as soon as the total fits. If this frame's pictures alone exceed kMaxBytes, the total
    // stays above it.
    for (Chunk* c : built) {
      if (bytes_ <= kMaxBytes) break;
      dropChunk(*c);
    }
  }
  // Moved on last, since the test above takes lastUsed < frame_ to mean not drawn this frame.
  ++frame_;
}

void TileChunkCache::clear() {
  entries_.clear();
  bytes_ = 0;
}

}  // namespace qb
