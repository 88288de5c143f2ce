/*
 * Turns JSON values into colours, layer masks and object references for the fields that data sets
 * by name. A value of the wrong shape throws FieldError, and jsonKind words the "got ..." part of
 * those messages.
 */
#include "engine/core/FieldTraits.h"
#include "engine/core/JsonRead.h"

#include <cstdlib>

namespace qb {

std::string jsonKind(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "the whole number " + jsonPreview(j);
    case nlohmann::json::value_t::number_float: return "the number " + jsonPreview(j);
    case nlohmann::json::value_t::string: return "the string " + jsonPreview(j);
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    default: return "a value";
  }
}

void FieldTraits<Vec4>::read(const nlohmann::json& j, Vec4& out, RefResolver&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    // The digits must be checked before strtol, which would quietly turn a pair such as "zz" into
    // 0.
    const bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                    s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) throw FieldError("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + jsonKind(j));
    auto byte = [&](size_t i) { return static_cast<float>(std::strtol(s.substr(i, 2).c_str(), nullptr, 16)) / 255.0f; };
    out = Vec4(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f);
    return;
  }
  // Set before the read, so an alpha the array leaves out stays opaque.
  out.w = 1.0f;
  detail::readFloats<4>(j, &out.x, 3);
}

void FieldTraits<LayerMask>::read(const nlohmann::json& j, LayerMask& out, RefResolver&) {
  if (j.is_number_integer()) {
    const double v = j.get<double>();
    // The range spans signed and unsigned 32-bit numbers, so both -1 and 4294967295 set all 32
    // bits. Comparing as double also catches unsigned values too large for the int64_t conversion
    // below.
    if (!(v >= -2147483648.0 && v <= 4294967295.0))
      throw FieldError("the layer mask " + jsonPreview(j) + " has more than 32 bits");
    out.bits = static_cast<std::uint32_t>(j.get<int64_t>());
    return;
  }
  if (!j.is_array()) throw FieldError("expected a layer mask (a number or an array of layers), got " + jsonKind(j));
  // Filled apart from `out`, so a bad layer throws with the field unchanged. For example, [0, 3]
  // gives 1 | 8 = 9.
  LayerMask m;
  for (const auto& e : j) {
    // Stays -1 for a fraction, a number outside 0 to 31 or any other kind of value, so all of
    // these reach the one error below.
    int layer = -1;
    if (e.is_number_integer() && e.get<double>() >= 0 && e.get<double>() <= 31)
      layer = static_cast<int>(e.get<int64_t>());
    else if (e.is_string()) layer = layers::byName(e.get<std::string>());
    if (layer < 0 || layer > 31) throw FieldError("no layer " + jsonPreview(e));
    m.bits |= 1u << layer;
  }
  out = m;
}

// A null result has two meanings that `isNull` tells apart from a failure: the data said null, or
// the resolver is only validating and found no object at the path. Otherwise a missing object
// throws.
GameObject* readObjectRef(const nlohmann::json& j, RefResolver& r, bool& isNull) {
  isNull = false;
  std::string path;
  if (j.is_null()) {
    isNull = true;
    return nullptr;
  }
  // The contains test must come first, since [] on a const object requires the key to exist.
  if (j.is_string()) path = j.get<std::string>();
  else if (j.is_object() && j.contains("ref") && j["ref"].is_string()) path = j["ref"].get<std::string>();
  else throw FieldError("expected a reference (a path string or {\"ref\": path}), got " + jsonKind(j));
  GameObject* go = r.resolveObject(path);
  if (!go) {
    if (r.validating()) {
      isNull = true;
      return nullptr;
    }
    throw FieldError("no object at \"" + path + "\"");
  }
  return go;
}

}  // namespace qb
