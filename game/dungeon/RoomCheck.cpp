#include "game/dungeon/RoomCheck.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <sstream>

#include "engine/tiled/TiledMapData.h"
#include "game/dungeon/StageLayout.h"

namespace game {

namespace {

constexpr int kJumpRows = 2;   // 0.98 units of jump over 0.4-unit tiles
constexpr int kJumpCols = 3;   // across during a jump
constexpr int kDodgeCols = 4;  // 1.8 units of dodge

struct Grid {
  const RoomGrid& g;
  int lo = 0, hi = 0;  // middle columns (top and bottom openings)
  explicit Grid(const RoomGrid& r) : g(r) {
    lo = r.width / 2 - 2;
    hi = r.width / 2 + 1;
  }
  bool vertHole(int x) const { return x >= lo && x <= hi; }
  // Outside the map: air through an opening, stone elsewhere.
  char at(int x, int y) const {
    if (x >= 0 && x < g.width && y >= 0 && y < g.height) return g.at(x, y);
    if (y < 0 && (g.openings & SideT) && vertHole(x) && x >= 0 && x < g.width) return RoomGrid::Air;
    if (y >= g.height && (g.openings & SideB) && vertHole(x) && x >= 0 && x < g.width) return RoomGrid::Air;
    if (x < 0 && (g.openings & SideL) && y >= g.height - 4 && y <= g.height - 2) return RoomGrid::Air;
    if (x >= g.width && (g.openings & SideR) && y >= g.height - 4 && y <= g.height - 2) return RoomGrid::Air;
    return RoomGrid::Solid;
  }
  bool pass(int x, int y) const { return at(x, y) != RoomGrid::Solid; }
  bool support(int x, int y) const { return at(x, y) != RoomGrid::Air; }
  bool body(int x, int y) const { return pass(x, y) && pass(x, y - 1); }
  bool inside(int x, int y) const { return x >= 0 && x < g.width && y >= 0 && y < g.height; }
  bool stand(int x, int y) const { return inside(x, y) && body(x, y) && support(x, y + 1); }
  // Falls from (x, y) to the first support; -1 when it leaves the room downward.
  int land(int x, int y) const {
    for (int yy = y; yy < g.height + 2; ++yy) {
      if (!body(x, yy)) return -1;
      if (support(x, yy + 1)) return inside(x, yy) ? yy : -1;
    }
    return -1;
  }
};

using Spot = std::pair<int, int>;

std::vector<Spot> moves(const Grid& G, Spot s) {
  std::vector<Spot> out;
  const auto [x, y] = s;
  auto fallTo = [&](int cx, int cy) {
    const int l = G.land(cx, cy);
    if (l >= 0) out.push_back({cx, l});
  };
  // Walking and dodging along the row (off edges included).
  for (int dir : {-1, 1})
    for (int d = 1; d <= kDodgeCols; ++d) {
      const int cx = x + dir * d;
      if (!G.body(cx, y)) break;
      if (G.inside(cx, y)) fallTo(cx, y);
    }
  // Jumps: up one or two rows, drifting at most one column a row toward the side it heads
  // for, then across at the top, then down at the far column.
  for (int dir : {-1, 1}) {
    struct Up {
      int x, y, rose, used;
    };
    std::vector<Up> stack{{x, y, 0, 0}};
    while (!stack.empty()) {
      const Up u = stack.back();
      stack.pop_back();
      if (u.rose > 0)
        for (int d = 0; d + u.used <= kJumpCols; ++d) {
          const int cx = u.x + dir * d;
          if (!G.body(cx, u.y)) break;
          const int l = G.land(cx, std::max(u.y, 0));
          if (l >= 0) out.push_back({cx, l});
        }
      if (u.rose == kJumpRows) continue;
      if (G.body(u.x, u.y - 1)) stack.push_back({u.x, u.y - 1, u.rose + 1, u.used});
      if (u.used < kJumpCols && G.body(u.x + dir, u.y) && G.body(u.x + dir, u.y - 1))
        stack.push_back({u.x + dir, u.y - 1, u.rose + 1, u.used + 1});
    }
  }
  // Dropping through a one-way ledge underfoot.
  if (G.at(x, y + 1) == RoomGrid::OneWay) fallTo(x, y + 1);
  return out;
}

}  // namespace

char RoomGrid::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Solid;
  return cells[static_cast<size_t>(y * width + x)];
}

RoomGrid RoomGrid::of(const qb::TiledMapData& map) {
  RoomGrid g;
  g.width = map.width;
  g.height = map.height;
  g.cells.assign(static_cast<size_t>(g.width * g.height), Air);
  for (const qb::MapTileLayer& layer : map.tileLayers) {
    bool collides = true;
    if (auto it = layer.properties.find("collision"); it != layer.properties.end() && it->is_boolean())
      collides = it->get<bool>();
    if (!layer.tilesets || layer.width != g.width || layer.height != g.height) continue;
    for (size_t i = 0; i < layer.gids.size() && i < g.cells.size(); ++i) {
      const std::uint32_t gid = layer.gids[i];
      const qb::Tileset* ts = gid ? qb::tilesetOf(*layer.tilesets, gid) : nullptr;
      if (!ts) continue;
      const qb::TileCollision c = ts->collisionOf(static_cast<int>(gid - ts->firstGid));
      // Drawn one-way ledges are one-way even on a drawing layer: their collider is an object
      // laid over them (a drop-through ledge).
      if (c == qb::TileCollision::OneWay && g.cells[i] == Air) g.cells[i] = OneWay;
      if (c == qb::TileCollision::Solid && collides) g.cells[i] = Solid;
    }
  }
  if (auto it = map.properties.find("openings"); it != map.properties.end() && it->is_string())
    g.openings = parseOpenings(it->get<std::string>());
  return g;
}

std::vector<std::string> checkRoom(const RoomGrid& room) {
  std::vector<std::string> problems;
  const Grid G(room);
  const int W = room.width, H = room.height;
  // Where the character stands on arriving through each opening, and the spots it leaves from.
  std::map<unsigned, std::vector<Spot>> entries, exits;
  if (room.openings & SideL) {
    entries[SideL] = {{0, H - 2}};
    exits[SideL] = {{0, H - 2}};
  }
  if (room.openings & SideR) {
    entries[SideR] = {{W - 1, H - 2}};
    exits[SideR] = {{W - 1, H - 2}};
  }
  for (int x = G.lo; x <= G.hi; ++x) {
    if (room.openings & SideB) {
      entries[SideB].push_back({x, H - 2});  // up through the floor ledge, onto it
      exits[SideB].push_back({x, H - 2});    // then down through it
    }
    if (room.openings & SideT) {
      const int l = G.land(x, 0);
      if (l >= 0) entries[SideT].push_back({x, l});  // dropped in from above
      exits[SideT].push_back({x, 0});               // a jump from here reaches the room above
    }
  }
  for (auto& [side, spots] : entries)
    std::erase_if(spots, [&](Spot s) { return !G.stand(s.first, s.second); });
  for (auto& [side, spots] : exits)
    std::erase_if(spots, [&](Spot s) { return !G.stand(s.first, s.second); });

  auto reach = [&](const std::vector<Spot>& from) {
    std::set<Spot> seen(from.begin(), from.end());
    std::deque<Spot> q(from.begin(), from.end());
    while (!q.empty()) {
      const Spot s = q.front();
      q.pop_front();
      for (Spot m : moves(G, s))
        if (seen.insert(m).second) q.push_back(m);
    }
    return seen;
  };
  auto name = [](unsigned side) { return openingLetters(side); };

  std::set<Spot> all;
  for (const auto& [side, spots] : entries) {
    if (spots.empty()) {
      problems.push_back("opening " + name(side) + ": the character has nowhere to stand on arriving");
      continue;
    }
    const std::set<Spot> got = reach(spots);
    all.insert(got.begin(), got.end());
    for (const auto& [other, out] : exits) {
      if (other == side) continue;
      const bool ok = std::any_of(out.begin(), out.end(), [&](Spot s) { return got.count(s) > 0; });
      if (!ok) problems.push_back("opening " + name(other) + " cannot be reached from opening " + name(side));
    }
  }
  for (const auto& [side, out] : exits)
    if (out.empty()) problems.push_back("opening " + name(side) + ": no spot to leave from");
  // No trap: from every spot reached, some opening can be reached again.
  for (Spot s : all) {
    const std::set<Spot> got = reach({s});
    bool out = false;
    for (const auto& [side, spots] : exits)
      out = out || std::any_of(spots.begin(), spots.end(), [&](Spot e) { return got.count(e) > 0; });
    if (!out) {
      std::ostringstream m;
      m << "the spot at column " << s.first << ", row " << s.second << " traps the character";
      problems.push_back(m.str());
    }
  }
  // Furnishings stand on the first floor below the centre: it must be one the character reaches.
  for (int x : {W / 2 - 1, W / 2}) {
    if (!G.pass(x, H / 2) || !G.pass(x, H / 2 - 1)) {
      problems.push_back("the room's centre is inside stone (furnishings are placed there)");
      break;
    }
    const int l = G.land(x, H / 2);
    if (l < 0) problems.push_back("no floor below the room's centre for furnishings");
    else if (!room.openings) continue;
    else if (!all.count({x, l})) problems.push_back("the floor below the room's centre cannot be reached");
  }
  return problems;
}

}  // namespace game
