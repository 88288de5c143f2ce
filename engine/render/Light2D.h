#pragma once
// 2D lights. Lit sorting layers are multiplied by a light map: the sum of the global lights
// (intensity x colour everywhere) and the point lights (intensity x colour, falling to 0 at
// `radius`). Values above 1 brighten (a global flash of 20 floods the scene with light); a layer
// marked unlit in the settings (and the UI) is never lit. With no light at all, lit layers show
// their own colours (as if a global light of 1 shone).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Math.h"
#include "engine/render/DrawSlot.h"

namespace qb {

class ComponentRegistry;

class Light2D : public Component {
 public:
  enum class Type { Global = 0, Point = 1 };

  Light2D();
  ~Light2D() override;

  /// Global (everywhere) or point (around the object); "lightType" in data.
  Type type = Type::Point;
  /// Strength; 1 shows colours as they are, above 1 brightens, 0 or below gives darkness.
  float intensity = 1.0f;
  /// Colour of the light.
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  /// Point light: distance at which it has faded to nothing, world units.
  float radius = 1.0f;
  /// Point light: distance up to which it shines at full strength, world units.
  float innerRadius = 0.0f;
  /// Sorting layers this light reaches (empty: every lit layer).
  std::vector<std::string> targetLayers;

  /// Point light: strength at a distance, 0 to 1 (1 inside innerRadius, 0 at radius and beyond).
  float falloff(float distance) const { return falloffCurve(distance, innerRadius, radius); }
  /// The falloff curve for any unit of distance (the renderer uses canvas pixels).
  static float falloffCurve(float distance, float inner, float outer) {
    if (!(distance < outer)) return 0.0f;
    if (distance <= inner) return 1.0f;
    const float s = 1.0f - (distance - inner) / (outer - inner);
    return s * s * (3.0f - 2.0f * s);  // smooth at both ends
  }
  /// Whether the light reaches a sorting layer.
  bool reaches(const std::string& layer) const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void registerClass(ComponentRegistry& r);

  DrawSlot drawSlot_;  // engine-internal
};

template <>
struct FieldTraits<Light2D::Type, void> {
  static std::string name() { return "light type"; }
  /// "global" or "point" (or 0 / 1).
  static void read(const nlohmann::json& j, Light2D::Type& out, RefResolver&);
};

}  // namespace qb
