/*
 * Turns the rooms a generator has placed into a grid of cells and measures the result: removed
 * rooms, overlaps, openings with no room or no matching opening behind them, and rooms cut off
 * from the entry. StageLayout::of first sorts the standing rooms by cell, and the later passes
 * look neighbours up in that table. The small helpers translate openings between letters, bits and
 * grid steps.
 */
#include "game/dungeon/StageLayout.h"

#include <cmath>
#include <deque>

#include "engine/core/GameObject.h"
#include "engine/tiled/TiledMap.h"
#include "game/dungeon/Dungeon1_Template.h"

namespace game {

// Order and repeats do not matter and other characters are skipped, so "RxBR" gives SideB | SideR.
unsigned parseOpenings(const std::string& letters) {
  unsigned s = 0;
  for (char c : letters) {
    if (c == 'B') s |= SideB;
    else if (c == 'T') s |= SideT;
    else if (c == 'L') s |= SideL;
    else if (c == 'R') s |= SideR;
  }
  return s;
}

// The order is fixed, so "RB" parsed and written back comes out as "BR".
std::string openingLetters(unsigned sides) {
  std::string out;
  if (sides & SideB) out += 'B';
  if (sides & SideT) out += 'T';
  if (sides & SideL) out += 'L';
  if (sides & SideR) out += 'R';
  return out;
}

// Expects a single side; a combination or 0 matches no case and gives 0.
unsigned oppositeSide(unsigned side) {
  switch (side) {
    case SideB: return SideT;
    case SideT: return SideB;
    case SideL: return SideR;
    case SideR: return SideL;
  }
  return 0;
}

std::pair<int, int> sideStep(unsigned side) {
  switch (side) {
    case SideB: return {0, -1};
    case SideT: return {0, 1};
    case SideL: return {-1, 0};
    case SideR: return {1, 0};
  }
  return {0, 0};
}

unsigned roomOpenings(const qb::GameObject& room) {
  const auto* tm = room.getComponent<qb::TiledMap>();
  const qb::TiledMapData* d = tm ? tm->data() : nullptr;
  if (!d) return 0;
  auto it = d->properties.find("openings");
  return it != d->properties.end() && it->is_string() ? parseOpenings(it->get<std::string>()) : 0;
}

std::string roomMapPath(const qb::GameObject& room) {
  const auto* tm = room.getComponent<qb::TiledMap>();
  return tm ? tm->map.path : std::string();
}

// The two numberings part once a room is removed: with Rooms entry 1 gone, entry 2 stands at
// position 1, and asking for 1 gives -1.
int StageLayout::standingIndexOf(int roomsIndex) const {
  for (size_t i = 0; i < rooms.size(); ++i)
    if (rooms[i].index == roomsIndex) return static_cast<int>(i);
  return -1;
}

StageLayout StageLayout::of(const Dungeon1_Template& gen) {
  StageLayout L;
  // Keeps the divisions below away from a pitch of zero or less.
  const float p = gen.pitch > 0.0f ? gen.pitch : 1.0f;
  std::map<Cell, std::vector<int>> byCell;
  for (size_t i = 0; i < gen.Rooms.size(); ++i) {
    const qb::GameObject* go = gen.Rooms[i].get();
    if (!go || go->destroyPending()) {
      ++L.removed;
      continue;
    }
    Room r;
    r.index = static_cast<int>(i);
    const qb::Vec3 pos = go->transform().position();
    r.position = qb::Vec2(pos.x, pos.y);
    // Rounding absorbs small offsets: with a pitch of 10, x = 19.9 gives cell 2, where truncating
    // would give 1.
    r.cell = {static_cast<int>(std::lround(pos.x / p)), static_cast<int>(std::lround(pos.y / p))};
    r.openings = roomOpenings(*go);
    r.map = roomMapPath(*go);
    // Must run before the push below, while the size still equals the position this room is about
    // to get.
    byCell[r.cell].push_back(static_cast<int>(L.rooms.size()));
    L.rooms.push_back(std::move(r));
  }
  for (const auto& [cell, list] : byCell)
    if (list.size() > 1) L.overlaps += static_cast<int>(list.size()) - 1;

  auto at = [&](Cell c) -> int {
    auto it = byCell.find(c);
    // Where rooms overlap, the one with the lowest Rooms index stands for the cell here; the walk
    // further down tries them all.
    return it == byCell.end() ? -1 : it->second.front();
  };
  for (size_t i = 0; i < L.rooms.size(); ++i) {
    const Room& r = L.rooms[i];
    for (unsigned side : {SideB, SideT, SideL, SideR}) {
      if (!(r.openings & side)) continue;
      const auto [dx, dy] = sideStep(side);
      const Cell into{r.cell.x + dx, r.cell.y + dy};
      const int other = at(into);
      if (other < 0) L.open.push_back({static_cast<int>(i), side, into});
      else if (!(L.rooms[other].openings & oppositeSide(side))) ++L.blind;
    }
  }
  // Reachability from the entry room (Rooms entry 0) through openings that match on both sides.
  if (!L.rooms.empty() && L.rooms.front().index == 0) {
    std::deque<int> queue{0};
    L.rooms[0].reachable = true;
    while (!queue.empty()) {
      const Room& r = L.rooms[queue.front()];
      queue.pop_front();
      for (unsigned side : {SideB, SideT, SideL, SideR}) {
        if (!(r.openings & side)) continue;
        const auto [dx, dy] = sideStep(side);
        auto it = byCell.find(Cell{r.cell.x + dx, r.cell.y + dy});
        if (it == byCell.end()) continue;
        for (int o : it->second) {
          if (L.rooms[o].reachable || !(L.rooms[o].openings & oppositeSide(side))) continue;
          // Marked when queued, so a room enters the queue once and loops of rooms come to an end.
          L.rooms[o].reachable = true;
          queue.push_back(o);
        }
      }
    }
  }
  // If the entry room was removed, the walk was skipped and every standing room is counted here.
  for (const Room& r : L.rooms)
    if (!r.reachable) ++L.unreachable;
  return L;
}

}  // namespace game
