/*
 * Turns a grown stage into checkable data: a report is read from the live generator and the
 * physics world, then printed as text or JSON, tallied over many seeds, or drawn as a PNG.
 * assembleStage loads the scene, ticks it past the door check and has StageReport::of read the
 * result. The map takes rooms and openings from the report but mended rooms, monsters and
 * furnishings from the generator now alive, so it must be drawn while that same stage still
 * stands.
 */
#include "game/dungeon/StageReport.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/app/EngineHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "game/dungeon/Dungeon1_Template.h"
#include "game/settings/SaveData.h"

namespace game {

namespace {

// A layer name that is not defined gives a negative index and is left out, since shifting by it
// would be undefined.
qb::LayerMask groundMask() {
  qb::LayerMask mask{0};
  for (const char* name : {"Terrain", "Platform"})
    if (const int l = qb::layers::byName(name); l >= 0) mask.bits |= 1u << l;
  return mask;
}

bool inList(const std::vector<qb::TiledMapRef>& list, const std::string& path) {
  return std::any_of(list.begin(), list.end(), [&](const qb::TiledMapRef& r) { return r.path == path; });
}

std::string joinInts(const std::vector<int>& v, const char* sep) {
  std::ostringstream s;
  for (size_t i = 0; i < v.size(); ++i) s << (i ? sep : "") << v[i];
  return s.str();
}

}  // namespace

// Without a generator the report keeps its defaults, with clow at -1. The stage number and seed
// are left for the caller to fill in.
StageReport StageReport::of(qb::World& world) {
  StageReport r;
  Dungeon1_Template* gen = Dungeon1_Template::instance.get();
  if (!gen) return r;
  r.layout = StageLayout::of(*gen);
  r.budget = gen->budgetDrawn();
  r.minRooms = gen->MinNumRoom;
  r.maxRooms = gen->MaxNumRoom;
  r.registered = static_cast<int>(gen->Rooms.size());
  r.standing = static_cast<int>(r.layout.rooms.size());
  r.removed = r.layout.removed;
  for (const auto& room : r.layout.rooms) {
    // The tests run in order, so a room counts once: a mended room whose map is also listed in
    // Com_Room or close adds to mended alone. Rooms matching none of the three appear only in
    // standing.
    if (gen->isMended(room.index)) ++r.mended;
    else if (inList(gen->Com_Room, room.map)) ++r.joint;
    else if (inList(gen->close, room.map)) ++r.closed;
  }
  auto* physics = world.subsystem<qb::PhysicsWorld>();
  for (const auto& f : gen->furnishings()) {
    if (f.kind == "gate") r.gates.push_back(f.room);
    else if (f.kind == "chest") r.chests.push_back(f.room);
    else if (f.kind == "clow") r.clow = f.room;
    // The furnishing's room is already recorded, so a gate or chest whose object is gone still
    // counts; only its footing goes unchecked.
    const qb::GameObject* g = f.object.get();
    if (!g || !physics) continue;
    const qb::Vec3 p = g->transform().position();
    // On a floor: ground just below its base (under its middle or either side of it: it may
    // stand on a ledge's end; a ledge the character is jumping through counts), and no stone
    // where it stands.
    bool onFloor = false;
    // Each ray starts 0.05 above the base and runs 0.1 down, so ground from 0.05 above to 0.05
    // below the base counts. After the first hit the || skips the remaining casts.
    for (float dx : {0.0f, -0.15f, 0.15f})
      onFloor =
          onFloor ||
          physics->raycast(qb::Vec2(p.x + dx, p.y + 0.05f), qb::Vec2(0.0f, -1.0f), 0.1f, groundMask(), true).collider;
    // The probe sits 0.2 above the base so that the floor the object rests on is not taken for
    // stone around it.
    const bool inStone = !physics->overlapPoint(qb::Vec2(p.x, p.y + 0.2f), groundMask(), false).empty();
    if (!onFloor || inStone) {
      ++r.unsettled;
      std::ostringstream w;
      w << f.kind << " in room " << f.room << " at (" << p.x << ", " << p.y << ")"
        << (inStone ? " inside stone" : " in the air");
      r.unsettledWhat.push_back(w.str());
    }
  }
  r.monsters = gen->monstersCreated();
  r.emptySpawns = gen->emptySpawns();
  r.openOpenings = static_cast<int>(r.layout.open.size());
  r.blindOpenings = r.layout.blind;
  r.unreachable = r.layout.unreachable;
  r.overlaps = r.layout.overlaps;
  r.doorCheckDone = gen->doorCheckDone();
  return r;
}

std::string StageReport::text() const {
  std::ostringstream s;
  s << "stage " << stage << ", seed " << seed << "\n";
  // The maximum is shown as an exclusive bound: a minimum of 8 and a maximum of 12 print as "8 to
  // 11".
  s << "budget drawn: " << budget << " (bounds " << minRooms << " to " << maxRooms - 1 << ")\n";
  s << "rooms: " << registered << " registered, " << standing << " standing, " << removed << " removed\n";
  s << "  joint rooms: " << joint << ", closed rooms: " << closed << ", placed by the door check: " << mended << "\n";
  s << "gates: " << gates.size() << " (rooms " << joinInts(gates, ", ") << ")\n";
  s << "clow: room " << clow << "\n";
  s << "chests: " << chests.size() << " (rooms " << joinInts(chests, ", ") << ")\n";
  s << "monsters by template:";
  int total = 0;
  for (const auto& [k, n] : monsters) {
    s << " " << k << ":" << n;
    total += n;
  }
  s << " (" << total << " in all); empty monster spawn points: " << emptySpawns << "\n";
  s << "openings that lead nowhere: " << openOpenings << " (and " << blindOpenings << " facing a wall)\n";
  s << "rooms the character cannot reach from the entry room: " << unreachable << "\n";
  s << "overlapping rooms: " << overlaps << "; furnishings off the floor: " << unsettled << "\n";
  for (const std::string& w : unsettledWhat) s << "  " << w << "\n";
  return s.str();
}

std::string StageReport::json() const {
  std::ostringstream s;
  s << "{\"stage\": " << stage << ", \"seed\": " << seed << ", \"budget\": " << budget
    << ", \"rooms\": {\"registered\": " << registered << ", \"standing\": " << standing << "}"
    << ", \"removed\": " << removed << ", \"joint\": " << joint << ", \"closed\": " << closed
    << ", \"mended\": " << mended << ", \"gates\": [" << joinInts(gates, ", ") << "]"
    << ", \"chests\": [" << joinInts(chests, ", ") << "], \"clow\": " << clow << ", \"monsters\": {";
  bool first = true;
  // Template indices are quoted because JSON object keys must be strings: two monsters of template
  // 3 become "3": 2. The comma goes ahead of later entries, so none trails.
  for (const auto& [k, n] : monsters) {
    s << (first ? "" : ", ") << "\"" << k << "\": " << n;
    first = false;
  }
  s << "}, \"empty_spawns\": " << emptySpawns << ", \"open_openings\": " << openOpenings
    << ", \"blind_openings\": " << blindOpenings << ", \"unreachable\": " << unreachable
    << ", \"overlaps\": " << overlaps << ", \"unsettled\": " << unsettled << "}";
  return s.str();
}

// The fields starting with "with" count stages (a true comparison adds 1), while open,
// unreachable, overlaps and mended sum the items. Two reports with 0 and 3 open openings give
// withOpen 1 and open 3.
void SweepSummary::add(const StageReport& r) {
  ++stages;
  budgetMin = std::min(budgetMin, r.budget);
  budgetMax = std::max(budgetMax, r.budget);
  rooms += r.standing;
  withOpen += r.openOpenings > 0;
  withUnreachable += r.unreachable > 0;
  withOverlaps += r.overlaps > 0;
  withUnsettled += r.unsettled > 0;
  withMended += r.mended > 0;
  wrongGates += r.gates.size() < 2;
  wrongChests += r.chests.size() != 3;
  open += r.openOpenings;
  unreachable += r.unreachable;
  overlaps += r.overlaps;
  mended += r.mended;
}

std::string SweepSummary::text(int stage, std::uint64_t firstSeed) const {
  std::ostringstream s;
  s << "stage " << stage << ", " << stages << " seeds from " << firstSeed << "\n";
  s << "budgets drawn: " << budgetMin << " to " << budgetMax
    << "; rooms standing: " << (stages ? static_cast<double>(rooms) / stages : 0.0) << " on average\n";
  s << "stages with openings that lead nowhere: " << withOpen << " (" << open << " openings)\n";
  s << "stages with rooms placed by the door check: " << withMended << " (" << mended << " rooms)\n";
  s << "stages with unreachable rooms: " << withUnreachable << " (" << unreachable << " rooms)\n";
  s << "stages with overlapping rooms: " << withOverlaps << " (" << overlaps << ")\n";
  s << "stages with furnishings off the floor: " << withUnsettled << "\n";
  s << "stages with fewer than two gates: " << wrongGates << "; without three chests: " << wrongChests << "\n";
  return s.str();
}

StageReport assembleStage(qb::EngineHost& host, int stage, std::uint64_t seed, bool mend) {
  qb::World& world = host.world();
  // Nothing is drawn while the stage grows: the report and its map read the world itself.
  if (auto* render = world.subsystem<qb::RenderSystem>()) render->setDrawOnDemand(true);
  // The stage key and the seed must be in place before the load: a component such as StageLook
  // reads the key as it is created, and random draws made during loading have to come from this
  // seed for the stage to be repeatable.
  host.prefs().setInt(prefkeys::kStage, stage);
  world.seed(seed);
  world.loadSceneNow(5);
  Dungeon1_Template* gen = Dungeon1_Template::instance.get();
  if (gen) gen->mendOpenings = mend;
  // The door check ends 5 s after the generator's first frame; a little past it, everything stands.
  const double until = world.now() + 5.3;
  // At 1/60 s a step, 5.3 s takes about 318 ticks. The cap of 720 ticks ends the loop even if the
  // world's clock stands still; doorCheckDone in the report then tells whether the check finished.
  for (int i = 0; i < 60 * 12 && world.now() < until; ++i) world.tick(1.0f / 60.0f);
  StageReport r = StageReport::of(world);
  r.stage = stage;
  r.seed = seed;
  return r;
}

bool drawStageMap(const StageReport& report, qb::World& world, const std::string& path, std::string* error) {
  const StageLayout& L = report.layout;
  if (L.rooms.empty()) {
    if (error) *error = "no rooms to draw";
    return false;
  }
  Dungeon1_Template* gen = Dungeon1_Template::instance.get();
  const float pitch = gen ? gen->pitch : 4.0f;
  // Starting from 0 keeps cell (0, 0) inside the picture even when no room lies there.
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const auto& r : L.rooms) {
    minX = std::min(minX, r.cell.x);
    maxX = std::max(maxX, r.cell.x);
    minY = std::min(minY, r.cell.y);
    maxY = std::max(maxY, r.cell.y);
  }
  constexpr int kCell = 24, kMargin = kCell;
  const int w = (maxX - minX + 1) * kCell + 2 * kMargin, h = (maxY - minY + 1) * kCell + 2 * kMargin;
  std::vector<std::uint32_t> px(static_cast<size_t>(w * h), 0xFF141020u);
  // The far edges are exclusive and the rectangle is clipped to the picture, so a mark reaching
  // past the border cannot write outside px.
  auto fill = [&](int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) px[static_cast<size_t>(y * w + x)] = c;
  };
  // Cell (x, y) on the grid -> top-left pixel; y grows upward in the world, downward here.
  auto cellX = [&](int cx) { return kMargin + (cx - minX) * kCell; };
  auto cellY = [&](int cy) { return kMargin + (maxY - cy) * kCell; };
  // A room's middle lies at its cell times the pitch, hence the half cell added. With pitch 4 and
  // minX 0, p.x = 4 gives 24 + 1.5 * 24 = 60, the middle of column 1, which spans 48 to 72.
  auto worldPx = [&](qb::Vec2 p, int& x, int& y) {
    x = kMargin + static_cast<int>(std::lround((p.x / pitch - minX + 0.5f) * kCell));
    y = kMargin + static_cast<int>(std::lround((maxY - p.y / pitch + 0.5f) * kCell));
  };
  for (const auto& r : L.rooms) {
    const int x = cellX(r.cell.x), y = cellY(r.cell.y);
    std::uint32_t wall = 0xFF6A6288u, floor = 0xFF2C2640u;
    if (!r.reachable) floor = 0xFF5A1C24u;
    if (gen && gen->isMended(r.index)) wall = 0xFF3E7A6Au;
    // Tested last, so the entry room keeps its own wall colour even when it is mended.
    // Reachability changes only the floor, so both facts can show on one room.
    if (r.index == 0) wall = 0xFFE8E0FFu;
    fill(x, y, x + kCell, y + kCell, wall);
    fill(x + 3, y + 3, x + kCell - 3, y + kCell - 3, floor);
    // Openings: gaps in the wall.
    const int m0 = kCell / 2 - 4, m1 = kCell / 2 + 4;
    if (r.openings & SideL) fill(x, y + kCell - 12, x + 3, y + kCell - 3, floor);
    if (r.openings & SideR) fill(x + kCell - 3, y + kCell - 12, x + kCell, y + kCell - 3, floor);
    if (r.openings & SideT) fill(x + m0, y, x + m1, y + 3, floor);
    if (r.openings & SideB) fill(x + m0, y + kCell - 3, x + m1, y + kCell, 0xFF9A6A3Au);
  }
  // Drawn after all the rooms, since a neighbour's wall would otherwise paint over a mark that
  // straddles the shared edge. dy is subtracted because pixel rows grow downward.
  for (const auto& o : L.open) {
    const auto& r = L.rooms[o.room];
    const auto [dx, dy] = sideStep(o.side);
    const int x = cellX(r.cell.x) + kCell / 2 + dx * (kCell / 2), y = cellY(r.cell.y) + kCell / 2 - dy * (kCell / 2);
    fill(x - 3, y - 3, x + 3, y + 3, 0xFFFF3030u);
  }
  if (gen) {
    for (const auto& [k, at] : gen->monsterSpots()) {
      int x, y;
      worldPx(at, x, y);
      fill(x - 1, y - 1, x + 1, y + 1, 0xFFE04848u);
    }
    int nth = 0;
    for (const auto& f : gen->furnishings()) {
      const qb::GameObject* g = f.object.get();
      if (!g) continue;
      int x, y;
      const qb::Vec3 p = g->transform().position();
      worldPx(qb::Vec2(p.x, p.y), x, y);
      const std::uint32_t c = f.kind == "gate" ? 0xFFFFE060u : f.kind == "chest" ? 0xFFD09030u : 0xFFB070FFu;
      const int off = (nth++ % 3) * 3 - 3;  // furnishings sharing a room stay apart
      fill(x - 2 + off, y - 4, x + 2 + off, y, c);
    }
  }
  (void)world;
  return qb::writeImagePng(path, w, h, px, error);
}

}  // namespace game
