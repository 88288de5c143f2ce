#pragma once
// A sprite's own material: float parameters read by the sprite shader. Every SpriteRenderer holds
// its own instance, so changing one sprite's "_Fade" never touches another sprite.
//   "_Fade": 1 fully visible, 0 fully dissolved (noise pattern with a glowing edge in between).
#include <string>
#include <utility>
#include <vector>

#include "engine/core/FieldTraits.h"

namespace qb {

class Material {
 public:
  /// Sets a float parameter ("_Fade" is the one the sprite shader reads).
  void setFloat(const std::string& name, float value);
  /// A float parameter; "_Fade" reads 1 until set, other unset names read `fallback`.
  float getFloat(const std::string& name, float fallback = 0.0f) const;
  /// Whether the parameter was set (or is "_Fade").
  bool hasFloat(const std::string& name) const;
  /// "_Fade" clamped to [0, 1] (as drawn).
  float fade() const;

 private:
  float fade_ = 1.0f;
  std::vector<std::pair<std::string, float>> others_;
};

template <>
struct FieldTraits<Material> {
  static std::string name() { return "material"; }
  /// An object of float parameters by name: {"_Fade": 0.5}.
  static void read(const nlohmann::json& j, Material& out, RefResolver&);
};

}  // namespace qb
