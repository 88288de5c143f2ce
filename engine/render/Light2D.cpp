/*
 * Keeps enabled lights in a DrawList shared by all lights and maps their settings to data fields.
 * Enabling adds the light; disabling, destroying and the destructor take it out, so no pointer to
 * a dead light stays behind. The light type is parsed by its own FieldTraits.
 */
#include "engine/render/Light2D.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/DrawSlot.h"

namespace qb {

Light2D::Light2D() = default;
Light2D::~Light2D() { DrawList<Light2D>::remove(this); }

bool Light2D::reaches(const std::string& layer) const {
  // Names are compared exactly, so a list holding only misspelt names reaches no layer.
  return targetLayers.empty() || std::find(targetLayers.begin(), targetLayers.end(), layer) != targetLayers.end();
}

void Light2D::onEnable() { DrawList<Light2D>::add(this); }
void Light2D::onDisable() { DrawList<Light2D>::remove(this); }
void Light2D::onDestroy() { DrawList<Light2D>::remove(this); }

void Light2D::registerClass(ComponentRegistry& r) {
  r.add<Light2D>("Light2D")
      .field("lightType", &Light2D::type)
      .field("intensity", &Light2D::intensity)
      .field("color", &Light2D::color)
      .field("radius", &Light2D::radius)
      .field("innerRadius", &Light2D::innerRadius)
      .field("targetLayers", &Light2D::targetLayers);
}

void FieldTraits<Light2D::Type, void>::read(const nlohmann::json& j, Light2D::Type& out, RefResolver&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (s == "global") out = Light2D::Type::Global;
    else if (s == "point") out = Light2D::Type::Point;
    else throw FieldError("expected \"global\" or \"point\", got \"" + s + "\"");
  } else if (j.is_number_integer() && (j.get<int>() == 0 || j.get<int>() == 1)) {
    // The cast follows the range test so that it yields a declared type; 1.0 is stored as a float
    // and refused.
    out = static_cast<Light2D::Type>(j.get<int>());
  } else {
    throw FieldError("expected \"global\" or \"point\", got " + jsonKind(j));
  }
}

}  // namespace qb
