/*
 * Turns grids of cell flags into collider shapes. solidOutlines() makes one directed unit edge for
 * each side of a solid cell that faces an empty cell or the grid's border, chains the edges by
 * their start corners into closed loops, then drops the corners in the middle of straight
 * stretches. horizontalRuns() scans row by row and needs no chaining.
 */
#include "engine/tiled/TileOutlines.h"

#include <cstddef>
#include <map>

namespace qb::tiles {

namespace {
struct Edge {
  Corner from, to;
  bool used = false;
};
// Direction of an edge as 0 east, 1 north, 2 west, 3 south.
int dirOf(const Corner& a, const Corner& b) {
  if (b.x > a.x) return 0;
  if (b.y > a.y) return 1;
  if (b.x < a.x) return 2;
  return 3;
}
}  // namespace

std::vector<std::vector<Corner>> solidOutlines(const std::vector<std::uint8_t>& solid, int w, int h) {
  auto at = [&](int c, int r) {
    return c >= 0 && r >= 0 && c < w && r < h && solid[static_cast<std::size_t>(r * w + c)] != 0;
  };
  std::vector<Edge> edges;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      if (!at(c, r)) continue;
      const Corner tl{c, -r}, tr{c + 1, -r}, br{c + 1, -r - 1}, bl{c, -r - 1};
      // Counter-clockwise around the cell, so the cell is on the left of each edge.
      if (!at(c, r + 1)) edges.push_back({bl, br});
      if (!at(c + 1, r)) edges.push_back({br, tr});
      if (!at(c, r - 1)) edges.push_back({tr, tl});
      if (!at(c - 1, r)) edges.push_back({tl, bl});
    }
  // Edges by start corner: where an edge ends, this gives those that can follow. A corner holds
  // two when solid cells touch there only diagonally.
  std::map<std::pair<int, int>, std::vector<std::size_t>> outgoing;
  for (std::size_t i = 0; i < edges.size(); ++i) outgoing[{edges[i].from.x, edges[i].from.y}].push_back(i);

  std::vector<std::vector<Corner>> loops;
  for (std::size_t start = 0; start < edges.size(); ++start) {
    if (edges[start].used) continue;
    std::vector<Corner> path;
    std::size_t cur = start;
    while (!edges[cur].used) {
      edges[cur].used = true;
      path.push_back(edges[cur].from);
      const int d = dirOf(edges[cur].from, edges[cur].to);
      // Where two regions touch at a corner, keep hugging this region: left turn first.
      std::size_t next = cur;
      int bestRank = 4;
      for (std::size_t e : outgoing[{edges[cur].to.x, edges[cur].to.y}]) {
        // The starting edge stays eligible although used, so that the walk can close on it and end
        // the while loop.
        if (edges[e].used && e != start) continue;
        // Adding 4 keeps the remainder from going negative: south (3) then east (0) gives (0 - 3 +
        // 4) % 4 = 1, a left turn.
        const int turn = (dirOf(edges[e].from, edges[e].to) - d + 4) % 4;  // 1 left, 0 straight, 3 right
        const int rank = turn == 1 ? 0 : turn == 0 ? 1 : 2;
        if (rank < bestRank) {
          bestRank = rank;
          next = e;
        }
      }
      if (next == cur) break;
      cur = next;
    }
    // Keep only the corners where the direction changes.
    std::vector<Corner> corners;
    const std::size_t n = path.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Corner& prev = path[(i + n - 1) % n];
      const Corner& here = path[i];
      const Corner& next = path[(i + 1) % n];
      if (dirOf(prev, here) != dirOf(here, next)) corners.push_back(here);
    }
    // Even a single cell's outline has four corners.
    if (corners.size() >= 4) loops.push_back(std::move(corners));
  }
  return loops;
}

std::vector<Run> horizontalRuns(const std::vector<std::uint8_t>& mask, int w, int h) {
  std::vector<Run> runs;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      if (!mask[static_cast<std::size_t>(r * w + c)]) continue;
      Run run{r, c, c};
      while (run.last + 1 < w && mask[static_cast<std::size_t>(r * w + run.last + 1)]) ++run.last;
      runs.push_back(run);
      // The loop's ++c then steps past the run: flags 0 1 1 0 1 give runs 1..2 and 4..4.
      c = run.last;
    }
  return runs;
}

}  // namespace qb::tiles
