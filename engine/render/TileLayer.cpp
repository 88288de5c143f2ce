/*
 * Keeps a tile grid's cells in step with two things read when drawing: the frame looked up for
 * each cell, and a revision count with a short log of single-cell edits. Whole-grid changes go
 * through changedWhole(), setTile() logs one cell, and both mark the frames stale so that the next
 * frames() call looks them up again. Enabling adds the layer to the draw list; disabling,
 * destroying and the destructor take it out.
 */
#include "engine/render/TileLayer.h"

#include <algorithm>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Atlas.h"

namespace qb {

TileLayer::TileLayer() = default;
TileLayer::~TileLayer() { DrawList<TileLayer>::remove(this); }

void TileLayer::setSize(int w, int h) {
  width = std::max(0, w);
  height = std::max(0, h);
  tiles_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), SpriteRef());
  framesStale_ = true;
  flips.assign(tiles_.size(), 0);
  changedWhole();
}

void TileLayer::changedWhole() {
  // Edits from before a whole change describe cells that no longer stand, so the log starts empty
  // from here.
  wholeRevision_ = ++revision_;
  edits_.clear();
}

void TileLayer::setTile(int x, int y, const SpriteRef& ref, std::uint8_t flip) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  if (tiles_.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
    tiles_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  tiles_[i] = ref;
  framesStale_ = true;
  // Once flips exist, a zero is written too, or the cell would keep the flip of its previous tile.
  if (flip || !flips.empty()) {
    flips.resize(tiles_.size(), 0);
    flips[i] = flip;
  }
  // The oldest edit goes first, so a reader further behind than the first kept edit can't catch up
  // from the log alone.
  if (edits_.size() >= kEditsKept) edits_.erase(edits_.begin());
  edits_.push_back({++revision_, static_cast<std::uint32_t>(i)});
}

const SpriteRef& TileLayer::tile(int x, int y) const {
  static const SpriteRef none;
  if (x < 0 || y < 0 || x >= width || y >= height) return none;
  const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  return i < tiles_.size() ? tiles_[i] : none;
}

void TileLayer::setTiles(std::vector<SpriteRef> cells) {
  tiles_ = std::move(cells);
  framesStale_ = true;
  changedWhole();
}

const std::vector<const SpriteFrame*>& TileLayer::frames() const {
  const AtlasLibrary& lib = AtlasLibrary::global();
  // A lookup may load an atlas and so move the generation on: look again until it holds.
  for (int pass = 0; pass < 3 && (framesStale_ || framesGen_ != lib.generation()); ++pass) {
    // Taken before the lookups: if one of them moves the generation on, framesGen_ no longer
    // matches and another pass runs, three at most per call.
    const std::uint32_t gen = lib.generation();
    frames_.resize(tiles_.size());
    for (size_t i = 0; i < tiles_.size(); ++i) frames_[i] = tiles_[i].resolve();
    framesGen_ = gen;
    framesStale_ = false;
  }
  return frames_;
}

void TileLayer::onEnable() { DrawList<TileLayer>::add(this); }
void TileLayer::onDisable() { DrawList<TileLayer>::remove(this); }
void TileLayer::onDestroy() { DrawList<TileLayer>::remove(this); }

void TileLayer::registerClass(ComponentRegistry& r) {
  r.add<TileLayer>("TileLayer")
      .field("width", &TileLayer::width, 0, limits::kMapSide)
      .field("height", &TileLayer::height, 0, limits::kMapSide)
      .field("tileSize", &TileLayer::tileSize)
      .field("tiles", &TileLayer::tiles_)
      .field("flips", &TileLayer::flips)
      .field("color", &TileLayer::color)
      .field("sortingLayer", &TileLayer::sortingLayer)
      .field("order", &TileLayer::order);
}

}  // namespace qb
