/*
 * Holds one process-wide table of 32 layer names, searched by name or indexed by number; setName
 * overwrites the built-in defaults.
 */
#include "engine/core/Layers.h"

namespace qb::layers {
namespace {
std::array<std::string, 32>& table() {
  static std::array<std::string, 32> t = [] {
    std::array<std::string, 32> a;
    a[0] = "Default";
    a[1] = "TransparentFX";
    a[2] = "Ignore Raycast";
    a[4] = "Water";
    a[5] = "UI";
    return a;
  }();
  return t;
}
}  // namespace

int byName(const std::string& name) {
  auto& t = table();
  // Unnamed slots hold empty strings, so without the empty check a blank name would match the
  // first of them.
  for (int i = 0; i < 32; ++i)
    if (!name.empty() && t[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& name(int layer) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string none;
  return layer >= 0 && layer < 32 ? table()[static_cast<size_t>(layer)] : none;
}

void setName(int layer, const std::string& n) {
  if (layer >= 0 && layer < 32) table()[static_cast<size_t>(layer)] = n;
}

}  // namespace qb::layers
