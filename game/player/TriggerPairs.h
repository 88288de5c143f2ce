#pragma once
// Counts the open trigger pairs between the character's colliders (its body and its reach area
// both report to the same components) and each other collider, so that "it left the reach" means
// the last of the character's colliders stopped overlapping it, not merely the first.
#include <cstdint>
#include <unordered_map>

#include "engine/physics/Collider.h"

namespace game {

class TriggerPairs {
 public:
  /// A pair with `other` opened.
  void enter(const qb::Collider& other) { ++open_[other.id()]; }
  /// A pair with `other` closed; true when no pair with it is left open.
  bool leave(const qb::Collider& other) {
    auto it = open_.find(other.id());
    if (it == open_.end()) return true;  // never saw it enter: treat the leave as final
    if (--it->second > 0) return false;
    open_.erase(it);
    return true;
  }
  /// Forgets every pair (the object went inactive: the engine closes them all).
  void clear() { open_.clear(); }

 private:
  std::unordered_map<std::uint64_t, int> open_;
};

}  // namespace game
