#include "game/autoplay/RoomNavigator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <queue>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/tiled/TiledMap.h"
#include "game/autoplay/BotSight.h"
#include "game/effects/PlatFromUpDown.h"
#include "game/enemies/lava.h"

namespace game {
namespace {

using Cell = RoomNavigator::Cell;
using Move = RoomNavigator::Move;

// How far the character travels sideways from a standing start by the time its feet come back
// down to a height, world units; measured with its template (run 2.4 units/s, jump 6.4 units/s,
// twice the world's gravity, air boost +4 units/s at the top). Rows: the landing's height in
// cells above the takeoff. A jump that steers over only once above the landing (a leap) reaches
// less far. 0: out of reach.
struct Reach {
  int dy;
  float run, runBoost, leap, leapBoost;
};
constexpr Reach kReach[] = {
    {3, 0.0f, 1.56f, 0.0f, 0.48f},  {2, 0.96f, 1.84f, 0.48f, 1.31f}, {1, 1.20f, 1.99f, 1.0f, 1.79f},
    {0, 1.39f, 2.13f, 0.0f, 0.0f},  {-1, 1.54f, 2.28f, 0.0f, 0.0f},  {-2, 1.68f, 2.37f, 0.0f, 0.0f},
    {-3, 1.78f, 2.47f, 0.0f, 0.0f}, {-4, 1.87f, 2.56f, 0.0f, 0.0f},  {-5, 1.97f, 2.66f, 0.0f, 0.0f},
    {-7, 2.11f, 2.80f, 0.0f, 0.0f}, {-9, 2.26f, 2.95f, 0.0f, 0.0f},
};
constexpr int kHighestJump = 3, kLowestJump = -9, kWidestJump = 6;
// Only this share of a measured reach is counted on: the bot takes off and lands a little off
// the cells' centres, and enemies, knocks and the camera make for worse jumps than a test room.
constexpr float kReachShare = 0.85f;
// Seconds standing in one cell, trying to leave it, before the move tried counts as failed.
constexpr double kStallSeconds = 3.0;
// Failures after which a move is given up (until the map is read again or nothing else is left).
constexpr int kGiveUp = 3;
// Seconds between route searches while nothing else asks for one.
constexpr double kReplanSeconds = 1.0;

float reachOf(int dy, bool leap, bool boost) {
  if (dy > kHighestJump) return 0.0f;
  // Between two measured heights the higher landing's figure counts: it is the shorter reach.
  const Reach* r = &kReach[0];
  for (const Reach& m : kReach)
    if (m.dy >= dy) r = &m;
  return leap ? (boost ? r->leapBoost : r->leap) : (boost ? r->runBoost : r->run);
}

// Widest jump, in cells between centres, the reach allows: the feet must get a tenth of a unit
// onto the landing cell, whose near edge is half a cell short of its centre.
int widest(int dy, bool leap, bool boost) {
  const float r = reachOf(dy, leap, boost) * kReachShare;
  if (r <= 0.0f) return -1;
  return std::min(kWidestJump, static_cast<int>(std::floor((r + 0.1f) / RoomNavigator::kTile)));
}

bool passable(Cell c) { return c != Cell::Solid && c != Cell::Lava; }
bool floorCell(Cell c) { return c == Cell::Solid || c == Cell::Board || c == Cell::DropBoard; }

float toward(float target, float x, float deadband) {
  if (std::fabs(target - x) <= deadband) return 0.0f;
  return target > x ? 1.0f : -1.0f;
}

std::uint64_t mix(std::uint64_t h, float v) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return (h ^ bits) * 1099511628211ull;
}

}  // namespace

// ---- the map -------------------------------------------------------------------------------

void RoomNavigator::reset(int x0, int y0, int width, int height) {
  x0_ = x0;
  y0_ = y0;
  w_ = std::max(0, width);
  h_ = std::max(0, height);
  cells_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), Cell::Air);
  stands_.clear();
  edges_.assign(cells_.size(), {});
  dist_.clear();
  prev_.clear();
  failed_.clear();
  searchedFrom_ = -1;
  ++rev_;
  route_.clear();
  routeGoal_ = -1;
  interrupt();
}

void RoomNavigator::set(int x, int y, Cell c) {
  if (x < x0_ || y < y0_ || x >= x0_ + w_ || y >= y0_ + h_) return;
  cells_[static_cast<size_t>(index(x, y))] = c;
  stands_.clear();
}

RoomNavigator::Cell RoomNavigator::at(int x, int y) const {
  if (x < x0_ || y < y0_ || x >= x0_ + w_ || y >= y0_ + h_) return Cell::Air;
  return cells_[static_cast<size_t>(index(x, y))];
}

bool RoomNavigator::refresh(qb::World& world, double now, BotSight* sight) {
  if (now - lookedAt_ < 0.5 && now >= lookedAt_) return false;
  lookedAt_ = now;
  auto alive = [](const qb::Component* c) { return !c->gameObject().destroyPending(); };
  if (sight) sight->look(world);
  const auto maps = sight ? sight->all<qb::TiledMap>() : world.findObjectsOfType<qb::TiledMap>();
  const auto ledges = sight ? sight->all<PlatFromUpDown>() : world.findObjectsOfType<PlatFromUpDown>();
  const auto pools = sight ? sight->all<lava>() : world.findObjectsOfType<lava>();
  std::uint64_t sig = 1469598103934665603ull;
  for (const qb::TiledMap* m : maps) {
    if (!alive(m) || !m->data()) continue;
    const qb::Vec3 p = m->transform().position();
    sig = mix(mix(mix(sig, p.x), p.y), static_cast<float>(m->data()->tileLayers.size()));
  }
  for (const qb::Component* c : ledges)
    if (alive(c)) sig = mix(mix(sig, c->transform().position().x), c->transform().position().y + 1000.0f);
  for (const qb::Component* c : pools)
    if (alive(c)) sig = mix(mix(sig, c->transform().position().x), c->transform().position().y - 1000.0f);
  if (sig == signature_) return false;
  signature_ = sig;

  struct Put {
    int x, y;
    Cell c;
  };
  std::vector<Put> puts;
  auto cellX = [](float x) { return static_cast<int>(std::floor(x / kTile)); };
  // A box's cells (centre and size in world units), a hair inside its edges.
  auto box = [&](qb::Vec2 centre, qb::Vec2 size, Cell c) {
    const float e = 0.02f;
    for (int y = cellX(centre.y - size.y / 2 + e); y <= cellX(centre.y + size.y / 2 - e); ++y)
      for (int x = cellX(centre.x - size.x / 2 + e); x <= cellX(centre.x + size.x / 2 - e); ++x)
        puts.push_back({x, y, c});
  };
  for (const qb::TiledMap* m : maps) {
    if (!alive(m) || !m->data()) continue;
    const qb::Vec3 p = m->transform().position();
    for (const qb::MapTileLayer& layer : m->data()->tileLayers) {
      const auto& props = layer.properties;
      if (props.contains("collision") && props["collision"] == false) continue;
      const bool dropped = props.contains("oneWayTag") && props["oneWayTag"] == "PlatUpDown";
      if (!layer.tilesets) continue;
      for (int row = 0; row < layer.height; ++row)
        for (int col = 0; col < layer.width; ++col) {
          const std::uint32_t gid = layer.at(col, row);
          if (gid == 0) continue;
          const qb::Tileset* ts = qb::tilesetOf(*layer.tilesets, gid);
          if (!ts) continue;
          const qb::TileCollision kind = ts->collisionOf(static_cast<int>(gid - ts->firstGid));
          if (kind == qb::TileCollision::None) continue;
          const qb::Vec2 c = qb::Vec2(p.x, p.y) + layer.cellCentre(col, row);
          const Cell cell = kind == qb::TileCollision::Solid ? Cell::Solid : (dropped ? Cell::DropBoard : Cell::Board);
          puts.push_back({cellX(c.x), cellX(c.y), cell});
        }
    }
  }
  auto boxOf = [&](const qb::Component* c, Cell cell) {
    const auto* b = c->gameObject().getComponent<qb::BoxCollider>();
    if (!b) return;
    const qb::Vec3 p = c->transform().position();
    box(qb::Vec2(p.x, p.y) + b->offset(), b->size(), cell);
  };
  for (const qb::Component* c : ledges)
    if (alive(c)) boxOf(c, Cell::DropBoard);
  for (const qb::Component* c : pools)
    if (alive(c)) boxOf(c, Cell::Lava);
  if (puts.empty()) {
    reset(0, 0, 0, 0);
    return true;
  }
  int minX = puts[0].x, maxX = minX, minY = puts[0].y, maxY = minY;
  for (const Put& q : puts) {
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
  reset(minX - 2, minY - 2, maxX - minX + 5, maxY - minY + 5);
  // Stone wins over a board drawn on it, lava over anything but stone.
  auto rank = [](Cell c) { return c == Cell::Solid ? 3 : c == Cell::Lava ? 2 : c == Cell::Air ? 0 : 1; };
  for (const Put& q : puts)
    if (rank(q.c) >= rank(at(q.x, q.y))) set(q.x, q.y, q.c);
  link();
  return true;
}

// ---- moves ---------------------------------------------------------------------------------

bool RoomNavigator::body(int x, int y) const { return passable(at(x, y)) && passable(at(x, y + 1)); }

bool RoomNavigator::standable(int x, int y) const {
  return at(x, y) == Cell::Air && passable(at(x, y + 1)) && floorCell(at(x, y - 1));
}

void RoomNavigator::countCells() {
  stands_.assign(cells_.size(), 0);
  for (int y = y0_; y < y0_ + h_; ++y)
    for (int x = x0_; x < x0_ + w_; ++x) stands_[static_cast<size_t>(index(x, y))] = standable(x, y);
  const size_t stride = static_cast<size_t>(w_) + 1;
  for (auto& c : counts_) c.assign(stride * (static_cast<size_t>(h_) + 1), 0);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const Cell c = cells_[static_cast<size_t>(y * w_ + x)];
      const int in[kCounts] = {!passable(c), c == Cell::Board || c == Cell::DropBoard, c != Cell::Air};
      const size_t i = (static_cast<size_t>(y) + 1) * stride + static_cast<size_t>(x) + 1;
      for (int k = 0; k < kCounts; ++k) {
        std::vector<int>& s = counts_[k];
        s[i] = in[k] + s[i - 1] + s[i - stride] - s[i - stride - 1];
      }
    }
}

int RoomNavigator::countIn(Count kind, int xa, int xb, int ya, int yb) const {
  // Cells outside the map are air: only the part of the box on the map counts.
  xa = std::max(xa - x0_, 0);
  xb = std::min(xb - x0_, w_ - 1);
  ya = std::max(ya - y0_, 0);
  yb = std::min(yb - y0_, h_ - 1);
  if (xa > xb || ya > yb) return 0;
  const std::vector<int>& s = counts_[kind];
  const size_t stride = static_cast<size_t>(w_) + 1;
  auto at = [&](int x, int y) { return s[static_cast<size_t>(y) * stride + static_cast<size_t>(x)]; };
  return at(xb + 1, yb + 1) - at(xa, yb + 1) - at(xb + 1, ya) + at(xa, ya);
}

bool RoomNavigator::standsAt(int x, int y) const {
  // Off the map (air over the top row), or a cell set since the last link: ask the cells.
  if (x < x0_ || y < y0_ || x >= x0_ + w_ || y >= y0_ + h_ || stands_.size() != cells_.size()) return standable(x, y);
  return stands_[static_cast<size_t>(index(x, y))] != 0;
}

bool RoomNavigator::clear(int xa, int xb, int ya, int yb) const {
  return countIn(kBlocked, std::min(xa, xb), std::max(xa, xb), std::min(ya, yb), std::max(ya, yb)) == 0;
}

bool RoomNavigator::boardless(int xa, int xb, int ya, int yb) const {
  return ya > yb || countIn(kBoard, std::min(xa, xb), std::max(xa, xb), ya, yb) == 0;
}

bool RoomNavigator::open(int x, int ya, int yb) const { return ya > yb || countIn(kFilled, x, x, ya, yb) == 0; }

int RoomNavigator::landing(int x, int fromY) const {
  for (int y = fromY; y >= y0_; --y) {
    if (!passable(at(x, y))) return -1;
    if (standable(x, y)) return index(x, y);
  }
  return -1;  // nothing under it: out of the rooms
}

void RoomNavigator::addJumps(int x, int y, std::vector<Edge>& out) const {
  for (int dy = kHighestJump; dy >= kLowestJump; --dy)
    for (int dx = -kWidestJump; dx <= kWidestJump; ++dx) {
      if (dy == 0 && std::abs(dx) <= 1) continue;  // a walk
      const int tx = x + dx, ty = y + dy;
      if (!standsAt(tx, ty)) continue;
      const int adx = std::abs(dx), s = dx > 0 ? 1 : -1;
      const int top = std::max(y, ty) + 1;
      // The body's top row at the height of the arc: the feet rise 2.45 cells, 3.4 with the
      // boost, and the body stands 1.1 cells tall.
      auto apex = [&](bool boost) { return std::max(top, y + (boost ? 4 : 3)); };
      // Steered from the start: the box from takeoff to landing, up to the top of the arc, free
      // of stone; going down, then the column down to the landing, where a board would catch
      // the fall.
      auto runClear = [&](bool boost) {
        const int a = apex(boost);
        // Between takeoff and landing the feet are off the floor (over a pit or lava is fine).
        const bool between = adx < 2 || clear(x + s, tx - s, y + 1, a);
        return clear(x, x, y, a) && clear(tx, tx, y, a) && between && (dy >= 0 || open(tx, ty, y - 1));
      };
      // A leap: straight up the takeoff column, then across from the landing's height up.
      auto leapClear = [&](bool boost) {
        return dy >= 1 && adx > 0 && clear(x, x, y, ty + 1) && clear(x + s, tx, ty, apex(boost));
      };
      // Coming down from the top of the arc, a board at or above the landing's height would catch
      // the character first.
      auto uncaught = [&](bool boost) { return boardless(x, tx, std::max(y, ty), y + (boost ? 2 : 1)); };
      struct Option {
        Move move;
        bool boost;
        bool ok;
        float extra;
      };
      const Option options[] = {
          {Move::Jump, false, adx <= widest(dy, false, false) && runClear(false) && uncaught(false), 0.0f},
          {Move::Leap, false, adx <= widest(dy, true, false) && leapClear(false) && uncaught(false), 1.0f},
          {Move::Jump, true, adx <= widest(dy, false, true) && runClear(true) && uncaught(true), 2.0f},
          {Move::Leap, true, adx <= widest(dy, true, true) && leapClear(true) && uncaught(true), 3.0f},
      };
      for (const Option& o : options) {
        if (!o.ok) continue;
        out.push_back({index(tx, ty), adx == 0 ? Move::Jump : o.move, o.boost,
                       3.0f + 0.6f * static_cast<float>(adx) + 0.2f * static_cast<float>(std::abs(dy)) + o.extra});
        break;
      }
    }
}

void RoomNavigator::link() {
  countCells();
  edges_.assign(cells_.size(), {});
  for (int y = y0_; y < y0_ + h_; ++y)
    for (int x = x0_; x < x0_ + w_; ++x) {
      if (!standsAt(x, y)) continue;
      std::vector<Edge>& out = edges_[static_cast<size_t>(index(x, y))];
      for (int s : {-1, 1}) {
        if (standsAt(x + s, y)) {
          out.push_back({index(x + s, y), Move::Walk, false, 1.0f});
        } else if (body(x + s, y)) {
          const int to = landing(x + s, y - 1);
          if (to >= 0) out.push_back({to, Move::Fall, false, 1.5f + 0.2f * static_cast<float>(y - cellOf(to).second)});
        }
      }
      if (at(x, y - 1) == Cell::DropBoard) {
        const int to = landing(x, y - 2);
        if (to >= 0) out.push_back({to, Move::Drop, false, 3.0f + 0.2f * static_cast<float>(y - cellOf(to).second)});
      }
      addJumps(x, y, out);
    }
  ++rev_;
  searchedFrom_ = -1;
}

const std::vector<RoomNavigator::Edge>& RoomNavigator::edges(int i) const {
  static const std::vector<Edge> none;
  return i >= 0 && static_cast<size_t>(i) < edges_.size() ? edges_[static_cast<size_t>(i)] : none;
}

// ---- cells and routes ----------------------------------------------------------------------

int RoomNavigator::locate(qb::Vec2 feet) const {
  if (w_ == 0) return -1;
  const int y = static_cast<int>(std::lround(feet.y / kTile));
  // Feet resting a little off a cell's top stand on something else (a chest, a body).
  if (std::fabs(feet.y - static_cast<float>(y) * kTile) > 0.03f) return -1;
  const float fx = feet.x / kTile;
  const int x = static_cast<int>(std::floor(fx));
  if (standable(x, y)) return index(x, y);
  // Standing past an edge: the body still rests on the floor of the cell beside.
  const int side = fx - static_cast<float>(x) < 0.5f ? x - 1 : x + 1;
  if (standable(side, y)) return index(side, y);
  return -1;
}

int RoomNavigator::nearestStand(qb::Vec2 at, int radius) const {
  if (w_ == 0) return -1;
  const int cx = static_cast<int>(std::floor(at.x / kTile)), cy = static_cast<int>(std::floor(at.y / kTile + 0.5f));
  int best = -1;
  float bestD = 1e9f;
  for (int y = cy - radius * 2; y <= cy + radius; ++y)
    for (int x = cx - radius; x <= cx + radius; ++x) {
      if (!standsAt(x, y)) continue;
      const float dy = static_cast<float>(y - cy);
      const float d = std::fabs(static_cast<float>(x - cx)) + (dy > 0.0f ? dy * 1.5f : -dy * 0.75f);
      if (d < bestD) {
        bestD = d;
        best = index(x, y);
      }
    }
  return best;
}

float RoomNavigator::penalised(int from, const Edge& e) const {
  if (failed_.empty()) return e.cost;  // the usual case: no look-up per edge of the search
  auto it = failed_.find({from, e.to});
  if (it == failed_.end()) return e.cost;
  if (it->second >= kGiveUp) return kNoRoute;
  return e.cost * static_cast<float>(1 + it->second) + 4.0f * static_cast<float>(it->second);
}

void RoomNavigator::search(int from) {
  dist_.assign(cells_.size(), kNoRoute);
  prev_.assign(cells_.size(), -1);
  searchedFrom_ = from;
  searchedRev_ = rev_;
  if (from < 0 || static_cast<size_t>(from) >= cells_.size()) return;
  using Entry = std::pair<float, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  dist_[static_cast<size_t>(from)] = 0.0f;
  open.push({0.0f, from});
  while (!open.empty()) {
    const auto [d, i] = open.top();
    open.pop();
    if (d > dist_[static_cast<size_t>(i)]) continue;
    for (const Edge& e : edges_[static_cast<size_t>(i)]) {
      const float nd = d + penalised(i, e);
      if (nd < dist_[static_cast<size_t>(e.to)]) {
        dist_[static_cast<size_t>(e.to)] = nd;
        prev_[static_cast<size_t>(e.to)] = i;
        open.push({nd, e.to});
      }
    }
  }
}

float RoomNavigator::costTo(int i) const {
  return i >= 0 && static_cast<size_t>(i) < dist_.size() ? dist_[static_cast<size_t>(i)] : kNoRoute;
}

std::vector<int> RoomNavigator::routeTo(int i) const {
  std::vector<int> out;
  if (costTo(i) == kNoRoute) return out;
  for (int at = i; at >= 0; at = prev_[static_cast<size_t>(at)]) out.push_back(at);
  std::reverse(out.begin(), out.end());
  return out;
}

bool RoomNavigator::knowsWhere(qb::Vec2 feet) const { return w_ > 0 && (node_ >= 0 || locate(feet) >= 0); }

float RoomNavigator::routeCost(qb::Vec2 feet, qb::Vec2 at) {
  const int from = node_ >= 0 ? node_ : locate(feet);
  const int to = nearestStand(at);
  if (from < 0 || to < 0) return kNoRoute;
  if (from != searchedFrom_ || searchedRev_ != rev_) search(from);
  return costTo(to);
}

void RoomNavigator::plan(int from, int goal, double now) {
  if (from != searchedFrom_ || searchedRev_ != rev_) search(from);
  route_ = routeTo(goal);
  if (route_.empty() && !failed_.empty()) {
    // Every way left was given up: the failed moves get another chance.
    failed_.clear();
    ++rev_;
    search(from);
    route_ = routeTo(goal);
  }
  routeGoal_ = goal;
  routeFrom_ = from;
  routeRev_ = rev_;
  plannedAt_ = now;
}

const RoomNavigator::Edge* RoomNavigator::edgeTo(int from, int to) const {
  const Edge* best = nullptr;
  for (const Edge& e : edges(from))
    if (e.to == to && (!best || penalised(from, e) < penalised(from, *best))) best = &e;
  return best;
}

int RoomNavigator::failures(int from, int to) const {
  auto it = failed_.find({from, to});
  return it == failed_.end() ? 0 : it->second;
}

void RoomNavigator::failCurrent() {
  if (try_.from >= 0 && try_.to >= 0) {
    ++failed_[{try_.from, try_.to}];
    ++rev_;
  }
  try_ = Try{};
  nodeTime_ = 0.0;
}

void RoomNavigator::interrupt() {
  try_ = Try{};
  node_ = -1;
  nodeTime_ = 0.0;
  lastSteer_ = -1.0;
  onMapAt_ = -1e9;
}

std::string RoomNavigator::sketch(qb::Vec2 point, int radius) const {
  const int cx = static_cast<int>(std::floor(point.x / kTile)), cy = static_cast<int>(std::floor(point.y / kTile));
  std::string out;
  for (int y = cy + radius; y >= cy - radius; --y) {
    for (int x = cx - radius; x <= cx + radius; ++x) {
      const Cell c = at(x, y);
      char ch = c == Cell::Solid       ? '#'
                : c == Cell::DropBoard ? '='
                : c == Cell::Board     ? '-'
                : c == Cell::Lava      ? 'L'
                                       : '.';
      if (standable(x, y)) ch = 'o';
      if (x == cx && y == cy) ch = '*';
      out += ch;
    }
    out += '\n';
  }
  return out;
}

// ---- following a route ---------------------------------------------------------------------

RoomNavigator::Control RoomNavigator::steer(const Body& b, qb::Vec2 goalAt, bool* ok) {
  Control c;
  if (ok) *ok = false;
  arrived_ = false;
  const double dt = lastSteer_ < 0.0 ? 0.0 : std::clamp(b.now - lastSteer_, 0.0, 0.1);
  lastSteer_ = b.now;
  const int goal = nearestStand(goalAt);
  if (goal < 0) return c;

  // Resting on something the map does not show (a chest, a body), or long in the air with no
  // move under way: off it toward the goal, with a hop now and then.
  auto offTheMap = [&]() {
    if (ok) *ok = true;
    c.x = toward(goalAt.x, b.feet.x, 0.1f);
    // Still off after a while (caught under a ledge, wedged on a body): either way in turn.
    if (c.x == 0.0f || b.now - onMapAt_ > 4.0) c.x = static_cast<int>(b.now / 1.5) % 2 == 0 ? 1.0f : -1.0f;
    if (b.now - lastHop_ > 1.0) {
      c.jump = true;
      lastHop_ = b.now;
    }
    return c;
  };
  if (!b.standing) {
    // In the air: carry on with the move under way, if any.
    if (ok) *ok = true;
    if (try_.from < 0) return b.now - onMapAt_ > 1.5 ? offTheMap() : c;
    try_.airborne = true;
    const auto [tx, ty] = cellOf(try_.to);
    const float cx = (static_cast<float>(tx) + 0.5f) * kTile, top = static_cast<float>(ty) * kTile;
    if (try_.move != Move::Leap || b.feet.y > top + 0.06f) c.x = toward(cx, b.feet.x, 0.06f);
    const bool jumping = try_.move == Move::Jump || try_.move == Move::Leap;
    if (jumping && try_.boost && !try_.boosted && b.velocity.y < 0.5f) {
      c.boost = true;
      try_.boosted = true;
    }
    return c;
  }

  const int here = locate(b.feet);
  if (here < 0) return offTheMap();
  onMapAt_ = b.now;
  // The end of a move: landing anywhere but where it was meant to go (back where it started, on a
  // board on the way) counts as a failure, so a jump that keeps going wrong is given up.
  if (try_.from >= 0) {
    if (try_.airborne && here != try_.to) failCurrent();
    else if (here != try_.from) try_ = Try{};
  }
  if (here != node_) {
    node_ = here;
    nodeTime_ = 0.0;
  } else {
    nodeTime_ += dt;
  }
  if (here == goal) {
    arrived_ = true;
    if (ok) *ok = true;
    try_ = Try{};
    c.x = toward(goalAt.x, b.feet.x, 0.05f);
    return c;
  }
  if (routeGoal_ != goal || routeFrom_ != here || routeRev_ != rev_ || b.now - plannedAt_ > kReplanSeconds)
    plan(here, goal, b.now);
  if (route_.size() < 2) return c;
  const int next = route_[1];
  const Edge* e = edgeTo(here, next);
  if (!e) return c;
  if (ok) *ok = true;
  if (try_.from != here || try_.to != next) {
    try_ = Try{};
    try_.from = here;
    try_.to = next;
    try_.move = e->move;
    try_.boost = e->boost;
  }
  if (nodeTime_ > kStallSeconds) {
    failCurrent();
    return c;
  }
  const int hx = cellOf(here).first, nx = cellOf(next).first;
  const float hereX = (static_cast<float>(hx) + 0.5f) * kTile, nextX = (static_cast<float>(nx) + 0.5f) * kTile;
  switch (e->move) {
    case Move::Walk:
    case Move::Fall:
      // The way the move goes, whatever the feet's place in the cell: a character resting on a
      // corner with its middle over the next cell still has to be pushed off it.
      c.x = nx > hx ? 1.0f : -1.0f;
      // Held up by something the map does not show (a chest, a body): hopped over.
      if (nodeTime_ > 0.8 && std::fabs(b.velocity.x) < 0.2f && b.now - lastHop_ > 0.8) {
        c.jump = true;
        lastHop_ = b.now;
      }
      break;
    case Move::Drop:
      c.x = toward(hereX, b.feet.x, 0.1f);
      c.down = c.x == 0.0f;
      break;
    case Move::Jump:
    case Move::Leap: {
      const bool straight = e->move == Move::Leap || nx == hx;
      c.x = toward(hereX, b.feet.x, 0.1f);
      if (c.x != 0.0f) break;
      const float dir = toward(nextX, b.feet.x, 0.0f);
      if (straight && std::fabs(b.velocity.x) > 0.5f) break;  // let the run die down first
      if (!straight && b.velocity.x * dir < -0.3f) {
        c.x = dir;  // turn round before leaving the ground
        break;
      }
      c.jump = true;
      c.x = straight ? 0.0f : dir;
      break;
    }
  }
  return c;
}

}  // namespace game
