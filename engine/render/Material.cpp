/*
 * Stores the fade in a field of its own and other parameters in a list searched by name, and fills
 * both from a JSON object.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <cmath>

namespace qb {

namespace {
const char* kFade = "_Fade";
}

void Material::setFloat(const std::string& name, float value) {
  if (name == kFade) {
    fade_ = value;
    return;
  }
  for (auto& [k, v] : others_)
    if (k == name) {
      v = value;
      return;
    }
  others_.emplace_back(name, value);
}

float Material::getFloat(const std::string& name, float fallback) const {
  if (name == kFade) return fade_;
  for (auto& [k, v] : others_)
    if (k == name) return v;
  return fallback;
}

bool Material::hasFloat(const std::string& name) const {
  if (name == kFade) return true;
  for (auto& kv : others_)
    if (kv.first == name) return true;
  return false;
}

float Material::fade() const {
  // Tested before the clamp, which would hand NaN through; a NaN fade counts as fully visible.
  if (std::isnan(fade_)) return 1.0f;
  return std::clamp(fade_, 0.0f, 1.0f);
}

void FieldTraits<Material>::read(const nlohmann::json& j, Material& out, RefResolver&) {
  if (!j.is_object()) throw FieldError("expected an object of parameters, like {\"_Fade\": 1}, got " + jsonKind(j));
  // Works on a copy, so a bad entry throws without leaving `out` half changed, and parameters the
  // object omits keep their values.
  Material m = out;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key().rfind("//", 0) == 0) continue;
    if (!it->is_number()) throw FieldError("parameter \"" + it.key() + "\" must be a number, got " + jsonKind(*it));
    m.setFloat(it.key(), it->get<float>());
  }
  out = m;
}

}  // namespace qb
