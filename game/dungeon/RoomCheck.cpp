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

constexpr int kBlocked = -1000;

struct Grid {
  const RoomGrid& g;
  int lo = 0, hi = 0;            // the gap of a top or bottom opening (columns)
  int plateLo = 0, plateHi = 0;  // the one-way plate in the middle of a bottom opening
  explicit Grid(const RoomGrid& r) : g(r) {
    lo = r.width / 2 - 3;
    hi = r.width / 2 + 2;
    plateLo = r.width / 2 - 1;
    plateHi = r.width / 2;
  }
  bool gap(int x) const { return x >= lo && x <= hi; }
  // Beyond the room's edge: the neighbour's side of each opening (its corridor, the plate of the
  // room above, the gap into the room below), stone everywhere else.
  char at(int x, int y) const {
    if (x >= 0 && x < g.width && y >= 0 && y < g.height) return g.at(x, y);
    const int W = g.width, H = g.height;
    if (x < 0 || x >= W) {
      const bool open = (x < 0 ? (g.openings & SideL) : (g.openings & SideR)) && x >= -1 && x <= W;
      return open && y >= H - 4 && y <= H - 2 ? RoomGrid::Air : RoomGrid::Solid;
    }
    if (y < 0) {
      if (!(g.openings & SideT) || y < -3 || !gap(x)) return RoomGrid::Solid;
      if (y == -1) return x >= plateLo && x <= plateHi ? RoomGrid::Plate : RoomGrid::Air;
      return RoomGrid::Air;
    }
    return (g.openings & SideB) && gap(x) && y <= H + 2 ? RoomGrid::Air : RoomGrid::Solid;
  }
  bool pass(int x, int y) const { return at(x, y) != RoomGrid::Solid; }
  bool support(int x, int y) const { return at(x, y) != RoomGrid::Air; }
  bool body(int x, int y) const { return pass(x, y) && pass(x, y - 1); }
  bool inside(int x, int y) const { return x >= 0 && x < g.width && y >= 0 && y < g.height; }
  bool stand(int x, int y) const { return body(x, y) && support(x, y + 1); }
  // Falls from (x, y) to the first support; kBlocked when the body cannot be there, a row
  // below the room when it falls out through the bottom gap.
  int land(int x, int y) const {
    for (int yy = y; yy <= g.height + 2; ++yy) {
      if (!body(x, yy)) return kBlocked;
      if (support(x, yy + 1)) return yy;
    }
    return g.height + 2;
  }
  // Which opening a spot beyond the room belongs to (0 inside).
  unsigned region(int x, int y) const {
    if (x < 0) return SideL;
    if (x >= g.width) return SideR;
    if (y < 0) return SideT;
    if (y >= g.height) return SideB;
    return 0;
  }
};

using Spot = std::pair<int, int>;

std::vector<Spot> moves(const Grid& G, Spot s, bool dropThrough) {
  std::vector<Spot> out;
  const auto [x, y] = s;
  auto fallTo = [&](int cx, int cy) {
    const int l = G.land(cx, cy);
    if (l != kBlocked) out.push_back({cx, l});
  };
  // Walking and dodging along the row (off edges included).
  for (int dir : {-1, 1})
    for (int d = 1; d <= kDodgeCols; ++d) {
      const int cx = x + dir * d;
      if (!G.body(cx, y)) break;
      fallTo(cx, y);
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
          const int l = G.land(cx, u.y);
          if (l != kBlocked) out.push_back({cx, l});
        }
      if (u.rose == kJumpRows) continue;
      if (G.body(u.x, u.y - 1)) stack.push_back({u.x, u.y - 1, u.rose + 1, u.used});
      if (u.used < kJumpCols && G.body(u.x + dir, u.y) && G.body(u.x + dir, u.y - 1))
        stack.push_back({u.x + dir, u.y - 1, u.rose + 1, u.used + 1});
    }
  }
  // Dropping through a one-way ledge underfoot.
  if (dropThrough && G.at(x, y + 1) == RoomGrid::OneWay) fallTo(x, y + 1);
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
    // Ledges the character drops through: the "PlatUpDown" ones, and the drawn ones whose
    // collider is a drop-through ledge object. Other one-way runs are plates.
    bool droppable = !collides;
    if (auto it = layer.properties.find("oneWayTag"); it != layer.properties.end() && it->is_string())
      droppable = droppable || it->get<std::string>() == "PlatUpDown";
    if (!layer.tilesets || layer.width != g.width || layer.height != g.height) continue;
    for (size_t i = 0; i < layer.gids.size() && i < g.cells.size(); ++i) {
      const std::uint32_t gid = layer.gids[i];
      const qb::Tileset* ts = gid ? qb::tilesetOf(*layer.tilesets, gid) : nullptr;
      if (!ts) continue;
      const qb::TileCollision c = ts->collisionOf(static_cast<int>(gid - ts->firstGid));
      // Drawn one-way ledges are one-way even on a drawing layer: their collider is an object
      // laid over them (a drop-through ledge).
      if (c == qb::TileCollision::OneWay && g.cells[i] == Air) g.cells[i] = droppable ? OneWay : Plate;
      if (c == qb::TileCollision::Solid && collides) g.cells[i] = Solid;
    }
  }
  if (auto it = map.properties.find("openings"); it != map.properties.end() && it->is_string())
    g.openings = parseOpenings(it->get<std::string>());
  return g;
}

std::vector<std::string> checkRoom(const RoomGrid& room, bool dropThrough) {
  std::vector<std::string> problems;
  const Grid G(room);
  const int W = room.width, H = room.height;
  // Where the character stands on arriving through each opening.
  std::map<unsigned, std::vector<Spot>> entries;
  if (room.openings & SideL) entries[SideL] = {{-1, H - 2}};
  if (room.openings & SideR) entries[SideR] = {{W, H - 2}};
  for (int x = G.lo; x <= G.hi; ++x) {
    if ((room.openings & SideB) && x >= G.plateLo && x <= G.plateHi) entries[SideB].push_back({x, H - 2});
    if (room.openings & SideT) {
      const int l = G.land(x, -2);  // dropped in from the room above, through its gap
      if (l != kBlocked && G.inside(x, l)) entries[SideT].push_back({x, l});
    }
  }
  for (auto& [side, spots] : entries) std::erase_if(spots, [&](Spot s) { return !G.stand(s.first, s.second); });

  // Spots reached from a start, and the openings left through on the way (a spot beyond the
  // room ends the walk there).
  auto reach = [&](const std::vector<Spot>& from, unsigned& leftBy) {
    std::set<Spot> seen(from.begin(), from.end());
    std::deque<Spot> q(from.begin(), from.end());
    leftBy = 0;
    while (!q.empty()) {
      const Spot s = q.front();
      q.pop_front();
      for (Spot m : moves(G, s, dropThrough)) {
        if (!seen.insert(m).second) continue;
        if (const unsigned r = G.region(m.first, m.second)) leftBy |= r;
        else q.push_back(m);
      }
    }
    std::erase_if(seen, [&](Spot s) { return !G.inside(s.first, s.second); });
    return seen;
  };
  auto name = [](unsigned side) { return openingLetters(side); };

  std::set<Spot> all;
  for (const auto& [side, spots] : entries) {
    if (spots.empty()) {
      problems.push_back("opening " + name(side) + ": the character has nowhere to stand on arriving");
      continue;
    }
    unsigned left = 0;
    const std::set<Spot> got = reach(spots, left);
    all.insert(got.begin(), got.end());
    for (unsigned other : {SideB, SideT, SideL, SideR})
      if ((room.openings & other) && other != side && !(left & other))
        problems.push_back("opening " + name(other) + " cannot be reached from opening " + name(side));
  }
  // No trap: from every spot reached, some opening can be reached again.
  for (Spot s : all) {
    unsigned left = 0;
    reach({s}, left);
    if (!left) {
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
    if (l == kBlocked || !G.inside(x, l)) problems.push_back("no floor below the room's centre for furnishings");
    else if (room.openings && !all.count({x, l}))
      problems.push_back("the floor below the room's centre cannot be reached");
  }
  return problems;
}

}  // namespace game
