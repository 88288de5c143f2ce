/*
 * Reads gravity, layer names and the collision matrix from JSON. load fetches and parses the text
 * and hands it to fromJson, which starts from the defaults and replaces the sections that are
 * present. Layers are read before collisions, because collision rows and entries may use the
 * names. A bad entry throws a DataError that starts with the source, so a caller gets complete
 * settings or none.
 */
#include "engine/physics/PhysicsSettings.h"

#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"

namespace qb {

namespace {
bool isComment(const std::string& key) { return key.rfind("//", 0) == 0; }

// Returns 0 to 31, or -1 for anything else. The two-character limit keeps v at 99 or less, so it
// cannot overflow: "31" gives 3 * 10 + 1 = 31, while "32" gives -1.
int parseLayerNumber(const std::string& s) {
  if (s.empty() || s.size() > 2) return -1;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v <= 31 ? v : -1;
}
}  // namespace

PhysicsSettings::PhysicsSettings() {
  for (int i = 0; i < 32; ++i) names[static_cast<size_t>(i)] = layers::name(i);
  collide.fill(0xFFFFFFFFu);
}

bool PhysicsSettings::setCollides(int a, int b, bool on) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    log::error("physics: layers ", a, " and ", b, ": a layer must be 0 to 31; collision matrix unchanged");
    return false;
  }
  const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
  if (on) {
    // Both rows change together to keep the matrix symmetric: layers 8 and 3 set bit 3 in row 8
    // and bit 8 in row 3.
    collide[ua] |= 1u << b;
    collide[ub] |= 1u << a;
  } else {
    collide[ua] &= ~(1u << b);
    collide[ub] &= ~(1u << a);
  }
  return true;
}

PhysicsSettings PhysicsSettings::fromJson(const nlohmann::json& doc, const std::string& source) {
  auto fail = [&](const std::string& what) { throw DataError(source + ": " + what); };
  if (!doc.is_object()) fail("expected an object with \"gravity\", \"layers\" and \"collisions\"");
  PhysicsSettings s;
  // Unknown keys are refused, so that a misspelt section is reported instead of leaving its
  // defaults in force unnoticed.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (!isComment(it.key()) && it.key() != "gravity" && it.key() != "layers" && it.key() != "collisions")
      fail("'" + it.key() + "' is not a physics setting (gravity, layers, collisions)");

  if (doc.contains("gravity")) {
    const auto& g = doc["gravity"];
    if (!g.is_array() || g.size() != 2 || !g[0].is_number() || !g[1].is_number())
      fail("gravity: expected two numbers [x, y], got " + jsonPreview(g));
    s.gravity = Vec2(g[0].get<float>(), g[1].get<float>());
    if (!std::isfinite(s.gravity.x) || !std::isfinite(s.gravity.y)) fail("gravity: the numbers must be finite");
  }

  if (doc.contains("layers")) {
    const auto& l = doc["layers"];
    if (!l.is_object()) fail("layers: expected an object {\"8\": \"Player\", ...}");
    // A "layers" section replaces the whole default table; numbers it does not list stay unnamed.
    s.names.fill(std::string());
    for (auto it = l.begin(); it != l.end(); ++it) {
      if (isComment(it.key())) continue;
      const int n = parseLayerNumber(it.key());
      if (n < 0) fail("layers: '" + it.key() + "' is not a layer number 0 to 31");
      if (!it.value().is_string() || it.value().get<std::string>().empty())
        fail("layers: layer " + it.key() + " needs a name (a non-empty string)");
      const std::string name = it.value().get<std::string>();
      for (int i = 0; i < 32; ++i)
        if (s.names[static_cast<size_t>(i)] == name) fail("layers: the name '" + name + "' is used twice");
      s.names[static_cast<size_t>(n)] = name;
    }
  }

  auto layerOf = [&](const nlohmann::json& v, const std::string& where) {
    int n = -1;
    if (v.is_number_integer()) {
      const auto x = v.get<long long>();
      n = x >= 0 && x <= 31 ? static_cast<int>(x) : -1;
    } else if (v.is_string()) {
      const std::string name = v.get<std::string>();
      // Digits are tried before names, so "8" means layer 8 even if another layer bears that text
      // as its name.
      n = parseLayerNumber(name);
      if (n < 0)
        for (int i = 0; i < 32; ++i)
          if (!name.empty() && s.names[static_cast<size_t>(i)] == name) n = i;
    }
    if (n < 0) fail(where + ": " + jsonPreview(v) + " is not a layer (a name from \"layers\" or a number 0 to 31)");
    return n;
  };

  if (doc.contains("collisions")) {
    const auto& c = doc["collisions"];
    if (!c.is_object()) fail("collisions: expected an object {\"Player\": [\"Terrain\", ...], ...}");
    // Once this section exists, a pair collides only if listed, and listing it under either layer
    // is enough. Without the section, every pair collides.
    s.collide.fill(0u);
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (isComment(it.key())) continue;
      const int a = layerOf(nlohmann::json(it.key()), "collisions");
      const std::string where = "collisions: " + it.key();
      if (!it.value().is_array()) fail(where + ": expected an array of layers");
      for (const auto& v : it.value()) {
        if (v.is_string() && v.get<std::string>() == "*") {
          for (int b = 0; b < 32; ++b) s.setCollides(a, b, true);
          continue;
        }
        s.setCollides(a, layerOf(v, where), true);
      }
    }
  }
  return s;
}

PhysicsSettings PhysicsSettings::load(const std::string& path) {
  const auto text = assets::readText(path);
  if (!text) throw DataError(path + ": physics settings file not found in the asset folders");
  nlohmann::json doc;
  try {
    doc = parseJson(*text);
  } catch (const nlohmann::json::exception& e) {
    // Rethrown as DataError so that a caller has one exception type to catch for a missing,
    // malformed or invalid file.
    throw DataError(path + ": not valid JSON: " + e.what());
  }
  return fromJson(doc, path);
}

}  // namespace qb
