/*
 * Fills the space around a scene's rooms with one generated tile layer and hides the screen behind
 * the stage card until that is done. update watches the generator's room count and calls build
 * once the count has held still, or at once when it need not wait. build collects the cells that
 * tile layers cover, measures each free cell's distance to them and derives its shade from that.
 * onGui draws the card with the cover that cardCover computes from built_ and sinceBuilt_.
 */
#include "game/dungeon/StageRock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TileLayer.h"
#include "game/dungeon/Dungeon1_Template.h"
#include "game/settings/SaveData.h"

namespace game {

namespace {

// Unsigned arithmetic wraps, so negative cells hash without overflow, and a given cell gets the
// same value each time.
std::uint32_t cellHash(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

}  // namespace

float StageRock::cardCover() const {
  if (!waitForRooms) return 0.0f;
  if (!built_) return 1.0f;
  // Handled apart because a fade time of 0 would divide by zero below. With the default 0.45 s,
  // the cover is 0.8 at 0.09 s after building.
  if (cardFadeSeconds <= 0.0f) return 0.0f;
  return std::clamp(1.0f - sinceBuilt_ / cardFadeSeconds, 0.0f, 1.0f);
}

void StageRock::update() {
  const float dt = world().time().deltaTime;
  if (built_) {
    sinceBuilt_ += dt;
    return;
  }
  clock_ += dt;
  if (waitForRooms) {
    const Dungeon1_Template* gen = Dungeon1_Template::instance.get();
    // A missing generator counts as 0 rooms, which equals the starting lastRooms_, so with the
    // default times the rock is then laid at about 0.5 s.
    const size_t rooms = gen ? gen->Rooms.size() : 0;
    if (rooms != lastRooms_) {
      lastRooms_ = rooms;
      stillFor_ = 0.0f;
    } else {
      stillFor_ += dt;
    }
    if (!(clock_ >= latestSeconds || (clock_ >= earliestSeconds && stillFor_ >= settleSeconds))) return;
  }
  build();
}

void StageRock::build() {
  // Set before any early return: a scene without tiles or sprites is then not searched again every
  // frame, and the card still fades.
  built_ = true;
  // Every cell any tile layer of the scene covers (the rooms' back walls, terrain, ledges).
  constexpr float ts = 0.4f;
  struct Cell {
    int x, y;
  };
  std::vector<Cell> taken;
  int minX = std::numeric_limits<int>::max(), maxX = std::numeric_limits<int>::min();
  int minY = minX, maxY = maxX;
  for (const qb::TileLayer* t : world().findObjectsOfType<qb::TileLayer>()) {
    if (!t->isActiveAndEnabled() || std::fabs(t->tileSize - ts) > 1e-4f) continue;
    const qb::Vec3 p = t->transform().position();
    // Rounded, as a quotient such as 4.9999 would be truncated to 4 and shift the layer by a cell.
    const int ox = static_cast<int>(std::lround(p.x / ts)), oy = static_cast<int>(std::lround(p.y / ts));
    const auto& cells = t->tiles();
    for (int r = 0; r < t->height; ++r)
      for (int c = 0; c < t->width; ++c) {
        const size_t i = static_cast<size_t>(r) * static_cast<size_t>(t->width) + static_cast<size_t>(c);
        if (i >= cells.size() || cells[i].empty()) continue;
        // A layer's position is its top-left corner and its rows go down: at y 4.0, oy is 10 and
        // row 0 is cell 9, spanning 3.6 to 4.0.
        const Cell cell{ox + c, oy - 1 - r};
        taken.push_back(cell);
        minX = std::min(minX, cell.x);
        maxX = std::max(maxX, cell.x);
        minY = std::min(minY, cell.y);
        maxY = std::max(maxY, cell.y);
      }
  }
  // Must come before the size arithmetic: with no cells the bounds still hold the int limits, and
  // computing with them would overflow.
  if (taken.empty() || sprites.empty()) return;
  roomsMin_ = qb::Vec2(static_cast<float>(minX) * ts, static_cast<float>(minY) * ts);
  roomsMax_ = qb::Vec2(static_cast<float>(maxX + 1) * ts, static_cast<float>(maxY + 1) * ts);
  const int m = static_cast<int>(std::ceil(std::max(0.0f, margin) / ts));
  minX -= m;
  maxX += m;
  minY -= m;
  maxY += m;
  const int w = maxX - minX + 1, h = maxY - minY + 1;
  // Distance in tiles to the nearest covered cell (row 0 at the top, as the layer has it).
  constexpr int kFar = 1 << 20;
  // kFar marks a cell not reached yet; unlike the int maximum, it can have 1 added without
  // overflow.
  std::vector<int> dist(static_cast<size_t>(w) * static_cast<size_t>(h), kFar);
  auto at = [&](int c, int r) -> int& {
    return dist[static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c)];
  };
  for (const Cell& c : taken) at(c.x - minX, maxY - c.y) = 0;
  // Two sweeps give the distance, a diagonal step costing 1: this one carries it from above and
  // the left, the next from below and the right. A cell 3 columns and 2 rows from the nearest
  // covered one gets 3.
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      int& d = at(c, r);
      if (r > 0)
        d = std::min(
            {d, at(c, r - 1) + 1, c > 0 ? at(c - 1, r - 1) + 1 : kFar, c + 1 < w ? at(c + 1, r - 1) + 1 : kFar});
      if (c > 0) d = std::min(d, at(c - 1, r) + 1);
    }
  for (int r = h - 1; r >= 0; --r)
    for (int c = w - 1; c >= 0; --c) {
      int& d = at(c, r);
      if (r + 1 < h)
        d = std::min(
            {d, at(c, r + 1) + 1, c > 0 ? at(c - 1, r + 1) + 1 : kFar, c + 1 < w ? at(c + 1, r + 1) + 1 : kFar});
      if (c + 1 < w) d = std::min(d, at(c + 1, r) + 1);
    }

  // Outdoors, the ground's surface: each column's highest tile; columns with none take the
  // nearest column that has one (beyond the map's ends, its end columns).
  std::vector<int> surface;
  if (groundOnly) {
    surface.assign(static_cast<size_t>(w), std::numeric_limits<int>::min());
    for (const Cell& c : taken) {
      int& s = surface[static_cast<size_t>(c.x - minX)];
      s = std::max(s, c.y);
    }
    int last = std::numeric_limits<int>::min();
    for (int c = 0; c < w; ++c) {
      if (surface[static_cast<size_t>(c)] != std::numeric_limits<int>::min()) last = surface[static_cast<size_t>(c)];
      else surface[static_cast<size_t>(c)] = last;
    }
    last = std::numeric_limits<int>::min();
    for (int c = w - 1; c >= 0; --c) {
      if (surface[static_cast<size_t>(c)] != std::numeric_limits<int>::min()) last = surface[static_cast<size_t>(c)];
      surface[static_cast<size_t>(c)] = std::max(surface[static_cast<size_t>(c)], last);
    }
  }

  std::vector<qb::SpriteRef> kinds;
  for (const std::string& s : sprites) kinds.emplace_back(s);
  std::vector<qb::SpriteRef> cells(dist.size());
  std::vector<std::uint8_t> shades(dist.size(), 255);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const int d = at(c, r);
      if (d == 0) continue;
      if (groundOnly && maxY - r >= surface[static_cast<size_t>(c)]) continue;
      const size_t i = static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c);
      // Mostly the first kind; the others break up the repeats.
      const std::uint32_t hsh = cellHash(c + minX, maxY - r);
      // A single kind is handled first, as the modulo would be by zero. With three, a remainder
      // under 60 takes the first, and higher bits share the rest between the others, about 20
      // percent each.
      const size_t k = kinds.size() == 1 ? 0 : (hsh % 100 < 60 ? 0 : 1 + (hsh >> 8) % (kinds.size() - 1));
      cells[i] = kinds[k];
      // With the defaults, distance 1 gives 0.8, distance 4 gives 0.59 (stored as 150), and from
      // distance 10 on the shade stays at 0.22.
      const float shade = std::clamp(nearShade - shadeStep * static_cast<float>(d - 1), farShade, 1.0f);
      shades[i] = static_cast<std::uint8_t>(std::lround(shade * 255.0f));
    }
  qb::GameObject& go = world().createObject("StageRock");
  go.transform().setPosition(qb::Vec3(static_cast<float>(minX) * ts, static_cast<float>(maxY + 1) * ts, 0.0f));
  auto& layer = go.addComponent<qb::TileLayer>();
  layer.setSize(w, h);
  layer.tileSize = ts;
  layer.setTiles(std::move(cells));
  layer.shades = std::move(shades);
  layer.sortingLayer = sortingLayer;
  layer.order = order;
  rock_ = qb::Handle<qb::TileLayer>(&layer);
}

void StageRock::onGui() {
  const float cover = cardCover();
  if (cover <= 0.0f) return;
  qb::RenderSystem* r = world().subsystem<qb::RenderSystem>();
  if (!r || !r->drawingFrame()) return;
  const qb::Vec2 size = r->screenSize();
  r->fillRect(qb::ScreenRect{0.0f, 0.0f, size.x, size.y}, qb::Color(0.03f, 0.02f, 0.05f, cover));
  // A screen 1080 pixels high gives scale 9; anything under 360 gives 2.
  const int scale = std::max(2, static_cast<int>(size.y / 120.0f));
  const std::string text = "Stage - " + std::to_string(prefkeys::get(prefkeys::kStage));
  r->drawText(text, qb::Vec2(std::floor(size.x * 0.5f), std::floor(size.y * 0.5f) - 4.0f * static_cast<float>(scale)),
              scale, qb::Color(0.9f, 0.85f, 1.0f, cover), qb::TextAlign::Center);
}

void StageRock::registerClass(qb::ComponentRegistry& r) {
  r.add<StageRock>("StageRock")
      .field("waitForRooms", &StageRock::waitForRooms)
      .field("groundOnly", &StageRock::groundOnly)
      .field("margin", &StageRock::margin)
      .field("settleSeconds", &StageRock::settleSeconds)
      .field("earliestSeconds", &StageRock::earliestSeconds)
      .field("latestSeconds", &StageRock::latestSeconds)
      .field("cardFadeSeconds", &StageRock::cardFadeSeconds)
      .field("sprites", &StageRock::sprites)
      .field("nearShade", &StageRock::nearShade)
      .field("shadeStep", &StageRock::shadeStep)
      .field("farShade", &StageRock::farShade)
      .field("sortingLayer", &StageRock::sortingLayer)
      .field("order", &StageRock::order);
}

}  // namespace game
