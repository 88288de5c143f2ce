#pragma once
// How a field's value is read from data. Specialise FieldTraits<T> for new field types
// (the render module adds sprites, the physics module adds its own kinds).
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/DataError.h"
#include "engine/core/DataRange.h"
#include "engine/core/Handle.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace qb {

class GameObject;

/// Finds objects named by a path in the data being loaded: "Child/Grandchild" relative to the
/// template's root ("." is the root), "/Root/Child" from the scene's roots.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  /// The object at a path, or nullptr.
  virtual GameObject* resolveObject(const std::string& path) = 0;
  /// True while data is only being checked (references are not followed then).
  virtual bool validating() const { return false; }
};

/// Thrown by a trait for a value of the wrong type; the loader adds file, object and field.
class FieldError : public DataError {
 public:
  using DataError::DataError;
};

/// Finds the first component of type T on an object (defined where GameObject is complete).
template <class T>
T* findComponentOn(GameObject& go);
std::string jsonKind(const nlohmann::json& j);

template <class T, class Enable = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
  static std::string name() { return "bool"; }
  static void read(const nlohmann::json& j, bool& out, RefResolver&) {
    if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer() && (j.get<int64_t>() == 0 || j.get<int64_t>() == 1)) out = j.get<int64_t>() != 0;
    else throw FieldError("expected true or false, got " + jsonKind(j));
  }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static std::string name() { return "int"; }
  static void read(const nlohmann::json& j, T& out, RefResolver&) {
    if (!j.is_number() || (j.is_number_float() && j.get<double>() != std::floor(j.get<double>())))
      throw FieldError("expected a whole number, got " + jsonKind(j));
    // Compared as doubles: a value outside the type must never wrap into a different one.
    const double v = j.get<double>();
    const double lo = static_cast<double>(std::numeric_limits<T>::lowest());
    const double hi = static_cast<double>(std::numeric_limits<T>::max());
    if (!(v >= lo && v <= hi)) throw FieldError(limits::rangeProblem(v, lo, hi));
    if (j.is_number_unsigned()) out = static_cast<T>(j.get<std::uint64_t>());
    else if (j.is_number_integer()) out = static_cast<T>(j.get<std::int64_t>());
    else out = static_cast<T>(v);
  }
};

namespace detail {
/// A number from data for a float field: finite and within the magnitude data may use.
inline float dataFloat(const nlohmann::json& j) {
  const double v = j.get<double>();
  const std::string p = limits::rangeProblem(v, -limits::kMagnitude, limits::kMagnitude);
  if (!p.empty()) throw FieldError(p);
  return static_cast<float>(v);
}
}  // namespace detail

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static std::string name() { return "float"; }
  static void read(const nlohmann::json& j, T& out, RefResolver&) {
    if (!j.is_number()) throw FieldError("expected a number, got " + jsonKind(j));
    out = static_cast<T>(detail::dataFloat(j));
  }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
  static std::string name() { return "enum"; }
  static void read(const nlohmann::json& j, T& out, RefResolver&) {
    if (!j.is_number_integer()) throw FieldError("expected a whole number, got " + jsonKind(j));
    using U = std::underlying_type_t<T>;
    const double v = j.get<double>();
    const double lo = static_cast<double>(std::numeric_limits<U>::lowest());
    const double hi = static_cast<double>(std::numeric_limits<U>::max());
    if (!(v >= lo && v <= hi)) throw FieldError(limits::rangeProblem(v, lo, hi));
    out = static_cast<T>(j.get<int64_t>());
  }
};

template <>
struct FieldTraits<std::string> {
  static std::string name() { return "string"; }
  static void read(const nlohmann::json& j, std::string& out, RefResolver&) {
    if (!j.is_string()) throw FieldError("expected a string, got " + jsonKind(j));
    out = j.get<std::string>();
  }
};

namespace detail {
template <int N>
void readFloats(const nlohmann::json& j, float* out, int minCount) {
  if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > N)
    throw FieldError("expected an array of " + std::to_string(minCount) +
                     (minCount == N ? "" : " to " + std::to_string(N)) + " numbers, got " + jsonKind(j));
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) throw FieldError("expected numbers in the array, got " + jsonKind(j[i]));
    try {
      out[i] = dataFloat(j[i]);
    } catch (const FieldError& e) {
      throw FieldError("element " + std::to_string(i) + ": " + e.what());
    }
  }
}
}  // namespace detail

template <>
struct FieldTraits<Vec2> {
  static std::string name() { return "vec2"; }
  static void read(const nlohmann::json& j, Vec2& out, RefResolver&) { detail::readFloats<2>(j, &out.x, 2); }
};
template <>
struct FieldTraits<Vec3> {
  static std::string name() { return "vec3"; }
  /// Two numbers leave z at 0.
  static void read(const nlohmann::json& j, Vec3& out, RefResolver&) {
    out.z = 0.0f;
    detail::readFloats<3>(j, &out.x, 2);
  }
};
template <>
struct FieldTraits<Vec4> {
  static std::string name() { return "color"; }
  /// [r, g, b] or [r, g, b, a] (alpha 1 when left out), or "#rrggbb" / "#rrggbbaa".
  static void read(const nlohmann::json& j, Vec4& out, RefResolver&);
};

template <>
struct FieldTraits<LayerMask> {
  static std::string name() { return "layer mask"; }
  /// A whole number (the bits) or an array of layer numbers and names.
  static void read(const nlohmann::json& j, LayerMask& out, RefResolver&);
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static std::string name() { return "array of " + FieldTraits<T>::name(); }
  static void read(const nlohmann::json& j, std::vector<T>& out, RefResolver& r) {
    if (!j.is_array()) throw FieldError("expected an array, got " + jsonKind(j));
    if (j.size() > limits::kArrayElements)
      throw FieldError(std::to_string(j.size()) + " elements, more than the " + std::to_string(limits::kArrayElements) +
                       " an array may have");
    std::vector<T> v(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        FieldTraits<T>::read(j[i], v[i], r);
      } catch (const FieldError& e) {
        throw FieldError("element " + std::to_string(i) + ": " + e.what());
      }
    }
    out = std::move(v);
  }
};

/// Reads a field naming another asset file into `out` (a struct with a `path`): null for none,
/// else the path, loaded and checked at once by `load(ref)`. A bad file is a FieldError carrying
/// the file's own message; `expected` names the value in the message for a wrong kind ("a
/// template path"). `out` is left as it was on an error.
template <class Ref, class Load>
void readAssetRef(const nlohmann::json& j, Ref& out, const char* expected, Load load) {
  if (j.is_null()) {
    out = Ref{};
    return;
  }
  if (!j.is_string()) throw FieldError(std::string("expected ") + expected + ", got " + jsonKind(j));
  Ref r;
  r.path = j.get<std::string>();
  try {
    load(r);
  } catch (const FieldError&) {
    throw;
  } catch (const DataError& e) {
    throw FieldError(e.what());
  }
  out = std::move(r);
}

/// Reads an object reference: null, "path", or {"ref": "path"}.
GameObject* readObjectRef(const nlohmann::json& j, RefResolver& r, bool& isNull);

template <class T>
struct FieldTraits<Handle<T>> {
  static std::string name() { return "reference"; }
  static void read(const nlohmann::json& j, Handle<T>& out, RefResolver& r) {
    bool isNull = false;
    GameObject* go = readObjectRef(j, r, isNull);
    if (isNull) {
      out.reset();
      return;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
      out = Handle<GameObject>(go);
    } else {
      T* c = findComponentOn<T>(*go);
      if (!c) throw FieldError("the referenced object has no component of the needed type");
      out = Handle<T>(c);
    }
  }
};

}  // namespace qb
