#pragma once
// Engine-internal bookkeeping of the render module: every drawable component keeps its place in
// a per-class list (so a frame visits drawables without searching the whole world) and a serial
// number that keeps draw order stable among equals (later-created draws in front).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qb {

class World;

struct DrawSlot {
  DrawSlot();
  int slot = -1;
  std::uint64_t serial = 0;
};

/// The live components of one drawable class, in no particular order.
template <class T>
class DrawList {
 public:
  static std::vector<T*>& items() {
    static std::vector<T*> v;
    return v;
  }
  static void add(T* c) {
    if (c->drawSlot_.slot >= 0) return;
    auto& v = items();
    c->drawSlot_.slot = static_cast<int>(v.size());
    v.push_back(c);
  }
  static void remove(T* c) {
    const int s = c->drawSlot_.slot;
    if (s < 0) return;
    auto& v = items();
    T* last = v.back();
    v[static_cast<std::size_t>(s)] = last;
    last->drawSlot_.slot = s;
    v.pop_back();
    c->drawSlot_.slot = -1;
  }
};

}  // namespace qb
