#pragma once
// The 32 named physics layers. Names come from data (assets/settings/layers.json); the
// collision matrix in the same file belongs to the physics module.
#include <array>
#include <cstdint>
#include <string>

namespace qb {

/// A set of layers, one bit per layer 0 to 31.
struct LayerMask {
  std::uint32_t bits = 0;
  /// Whether the mask holds a layer; false for layers outside 0 to 31.
  bool contains(int layer) const { return layer >= 0 && layer < 32 && ((bits >> layer) & 1u); }
  static LayerMask all() { return LayerMask{0xFFFFFFFFu}; }
  static LayerMask of(int layer) { return LayerMask{layer >= 0 && layer < 32 ? (1u << layer) : 0u}; }
  friend bool operator==(LayerMask a, LayerMask b) { return a.bits == b.bits; }
};

namespace layers {
/// Layer number of a name, or -1 when no layer has that name.
int byName(const std::string& name);
/// Name of a layer ("" when unnamed or out of range).
const std::string& name(int layer);
/// Sets the name of a layer (the physics module fills the table from data).
void setName(int layer, const std::string& name);
}  // namespace layers

}  // namespace qb
