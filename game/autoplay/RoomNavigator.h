#pragma once
// The autoplay bot's way through the rooms. It keeps a coarse map of the stage, one cell per
// tile (solid stone, one-way boards, lava), read from the rooms' tile maps, the drop-through
// ledges and the lava pools the way a player reads the screen. The cells the character can stand
// in are joined by the moves it really makes: a walk, a step off an edge, a drop through a board,
// and jumps within its measured reach (with the air boost at the top when a jump needs it).
// A shortest-route search over those moves finds the way to a goal, and a small controller turns
// the next move into the stick, the jump and the boost. Moves that keep failing (a jump that
// falls short, a step an enemy blocks) cost more each time and are given up after a few tries,
// so the route goes another way. It never moves anything itself.
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace qb {
class World;
}

namespace game {

class BotSight;

class RoomNavigator {
 public:
  /// Side of a map cell (one tile), world units.
  static constexpr float kTile = 0.4f;
  /// A route cost meaning "no way there".
  static constexpr float kNoRoute = std::numeric_limits<float>::infinity();

  /// What fills a cell.
  enum class Cell : std::uint8_t {
    Air,
    Solid,      ///< stone: stops the character from every side
    Board,      ///< one-way: stood on from above, passed from below; never dropped through
    DropBoard,  ///< one-way that pushing the stick down drops through
    Lava        ///< a pool: entering it is death
  };
  /// How one standing cell leads to another.
  enum class Move : std::uint8_t {
    Walk,  ///< to the next cell along the floor
    Fall,  ///< off an edge into the next column, down to the first floor
    Drop,  ///< down through the board underfoot
    Jump,  ///< a jump steered toward the landing from the start
    Leap   ///< a jump straight up, steered over only once above the landing (onto a stone step)
  };
  struct Edge {
    int to = -1;  ///< cell index
    Move move = Move::Walk;
    bool boost = false;  ///< needs the air boost at the top
    float cost = 0.0f;
  };
  /// What the controller sees of the character.
  struct Body {
    qb::Vec2 feet{0.0f};      ///< world units
    qb::Vec2 velocity{0.0f};  ///< units/s
    bool standing = false;    ///< at vertical rest on something
    double now = 0.0;         ///< game seconds
  };
  /// What the controller asks of the controls this frame.
  struct Control {
    float x = 0.0f;      ///< the stick's horizontal, -1, 0 or 1
    bool jump = false;   ///< press the jump key
    bool down = false;   ///< the stick down (drop through)
    bool boost = false;  ///< press the power key (the air boost)
  };

  // ---- the map
  /// Empties the map to an area of cells (lower-left cell, size in cells), all air.
  void reset(int x0, int y0, int width, int height);
  /// Sets one cell (cells outside the area are ignored).
  void set(int x, int y, Cell c);
  Cell at(int x, int y) const;
  /// Re-reads the map from the world when its rooms, ledges or pools changed (looked at no more
  /// than twice a second); true when the map was rebuilt. A rebuild forgets failed moves.
  bool refresh(qb::World& world, double now, BotSight* sight = nullptr);
  /// Joins the standing cells by their moves (after reset/set; refresh does it itself).
  void link();

  // ---- cells and routes
  int width() const { return w_; }
  int height() const { return h_; }
  int index(int x, int y) const { return (y - y0_) * w_ + (x - x0_); }
  std::pair<int, int> cellOf(int index) const { return {x0_ + index % w_, y0_ + index / w_}; }
  /// The character can stand in the cell: room for its body, a floor or board under it, no lava.
  bool standable(int x, int y) const;
  /// The moves out of a standing cell.
  const std::vector<Edge>& edges(int index) const;
  /// The standing cell the feet rest in (allowing for an overhang past an edge), -1 when none.
  int locate(qb::Vec2 feet) const;
  /// The standing cell nearest a point, within `radius` cells (rows below count a little more
  /// than rows above, so a point in the air finds the floor under it); -1 when none.
  int nearestStand(qb::Vec2 at, int radius = 4) const;
  /// Shortest route costs from a standing cell to every cell (kept until the next search).
  void search(int from);
  /// Cost of the last search's route to a cell; kNoRoute when unreachable.
  float costTo(int index) const;
  /// The last search's route to a cell: the cells from the start to it (empty when unreachable).
  std::vector<int> routeTo(int index) const;
  /// A map is read and the character's cell (or the last it stood in) is known: route costs mean
  /// something.
  bool knowsWhere(qb::Vec2 feet) const;
  /// Route cost from the character's cell to the standing cell nearest a point.
  float routeCost(qb::Vec2 feet, qb::Vec2 at);

  // ---- following a route
  /// The controls that take the character one move further toward `goal`; `ok` false when no
  /// route is known (the caller may try its own way).
  Control steer(const Body& body, qb::Vec2 goal, bool* ok = nullptr);
  /// The character stands in the goal's cell.
  bool arrived() const { return arrived_; }
  /// Moves tried and failed so far (by from and to cell).
  int failures(int from, int to) const;
  /// Counts a failure of the move being tried now (the caller saw it get nowhere).
  void failCurrent();
  /// Forgets the move in progress (a knockback, a fight, a new scene).
  void interrupt();
  /// The map around a point as text, top row first: # stone, = drop-through board, - board,
  /// L lava, o standing cell, * the point's cell; for failure messages.
  std::string sketch(qb::Vec2 at, int radius = 8) const;

 private:
  bool body(int x, int y) const;  // room for the body with its feet in the cell
  // The box tests below read counts kept by link() (they serve its jump search).
  bool clear(int x0, int x1, int y0, int y1) const;      // no stone nor lava in the box
  bool boardless(int xa, int xb, int ya, int yb) const;  // no board in the box (rows ya to yb)
  bool open(int x, int ya, int yb) const;                // nothing but air in the column (rows ya to yb)
  // Running counts of the cells of one kind below and left of each corner, so a box of any size
  // is counted in four reads: the jump search tests thousands of boxes per map.
  enum Count { kBlocked, kBoard, kFilled, kCounts };
  void countCells();
  bool standsAt(int x, int y) const;                              // standable(), read from the table kept by link()
  int countIn(Count kind, int xa, int xb, int ya, int yb) const;  // xa <= xb, ya <= yb
  int landing(int x, int fromY) const;  // the standing cell a fall in column x from row fromY ends in
  void addJumps(int x, int y, std::vector<Edge>& out) const;
  float penalised(int from, const Edge& e) const;
  void plan(int from, int goal, double now);
  const Edge* edgeTo(int from, int to) const;

  int x0_ = 0, y0_ = 0, w_ = 0, h_ = 0;
  std::vector<Cell> cells_;
  std::vector<int> counts_[kCounts];  // (w_ + 1) x (h_ + 1) each
  std::vector<char> stands_;          // standable() of each cell as of the last link (empty once a cell is set)
  std::vector<std::vector<Edge>> edges_;
  std::vector<float> dist_;
  std::vector<int> prev_;
  int searchedFrom_ = -1, searchedRev_ = -1;
  std::map<std::pair<int, int>, int> failed_;
  int rev_ = 0;  // bumps when failures change
  // refresh
  double lookedAt_ = -10.0;
  std::uint64_t signature_ = 0;
  // steering
  std::vector<int> route_;
  int routeGoal_ = -1, routeFrom_ = -1, routeRev_ = -1;
  double plannedAt_ = -10.0;
  int node_ = -1;
  double nodeTime_ = 0.0, lastSteer_ = -1.0;
  double onMapAt_ = -1e9, lastHop_ = -10.0;  // last standing in a known cell; the last hop off the map
  struct Try {
    int from = -1, to = -1;
    Move move = Move::Walk;
    bool boost = false;
    bool airborne = false, boosted = false;
  } try_;
  bool arrived_ = false;
};

}  // namespace game
