#pragma once
// Component classes by name, with their tuning fields (set by name from data) and the
// operations that delayed calls, buttons, clip events and sequence markers may call by name.
//
//   registry.add<Player>("Player")
//       .field("runspeed", &Player::runspeed)
//       .field("joystick", &Player::joystick)
//       .op("Power", &Player::Power);
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/DataError.h"
#include "engine/core/DataRange.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/OpArg.h"

namespace qb {

using Json = nlohmann::json;

struct FieldInfo {
  std::string name;
  std::string typeName;
  /// Reads the JSON value into the component's field; throws FieldError on a bad value.
  std::function<void(Component&, const Json&, RefResolver&)> set;
};

struct OpInfo {
  std::string name;
  std::function<void(Component&, const OpArg&)> call;
};

struct ClassInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::unordered_map<std::string, OpInfo> ops;
  const ClassInfo* base = nullptr;
  /// Field by name, searching base classes; nullptr when unknown.
  const FieldInfo* field(const std::string& n) const;
  /// Operation by name, searching base classes; nullptr when unknown.
  const OpInfo* op(const std::string& n) const;
};

class ComponentRegistry;

template <class T>
class ClassBuilder {
 public:
  ClassBuilder(ComponentRegistry& r, ClassInfo& c) : reg_(r), info_(c) {}
  /// A tuning field settable from data.
  template <class F>
  ClassBuilder& field(const std::string& name, F T::*member) {
    info_.fields.push_back(
        FieldInfo{name, FieldTraits<F>::name(), [member](Component& c, const Json& j, RefResolver& r) {
                    FieldTraits<F>::read(j, static_cast<T&>(c).*member, r);
                    c.dataChanged();
                  }});
    return *this;
  }
  /// A number field that data may set only from `lo` to `hi` (sizes that allocate, rates that
  /// loop): anything else is refused with the range.
  template <class F>
  ClassBuilder& field(const std::string& name, F T::*member, double lo, double hi) {
    static_assert(std::is_arithmetic_v<F>, "a ranged field holds a number");
    info_.fields.push_back(
        FieldInfo{name, FieldTraits<F>::name(), [member, lo, hi](Component& c, const Json& j, RefResolver& r) {
                    F v{};
                    FieldTraits<F>::read(j, v, r);
                    const std::string p = limits::rangeProblem(static_cast<double>(v), lo, hi);
                    if (!p.empty()) throw FieldError(p);
                    static_cast<T&>(c).*member = v;
                    c.dataChanged();
                  }});
    return *this;
  }
  /// An operation without arguments callable by name.
  ClassBuilder& op(const std::string& name, void (T::*fn)()) {
    info_.ops[name] = OpInfo{name, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }};
    return *this;
  }
  /// An operation taking a whole number (from an event or button argument).
  ClassBuilder& op(const std::string& name, void (T::*fn)(int)) {
    info_.ops[name] = OpInfo{name, [fn](Component& c, const OpArg& a) {
                               int v = 0;
                               if (auto* i = std::get_if<int>(&a)) v = *i;
                               else if (auto* f = std::get_if<float>(&a)) v = static_cast<int>(*f);
                               (static_cast<T&>(c).*fn)(v);
                             }};
    return *this;
  }
  /// An operation taking an on/off value (a toggle passes 1 or 0; any number other than 0 is on).
  ClassBuilder& op(const std::string& name, void (T::*fn)(bool)) {
    info_.ops[name] = OpInfo{name, [fn](Component& c, const OpArg& a) {
                               bool v = false;
                               if (auto* i = std::get_if<int>(&a)) v = *i != 0;
                               else if (auto* f = std::get_if<float>(&a)) v = *f != 0.0f;
                               (static_cast<T&>(c).*fn)(v);
                             }};
    return *this;
  }
  /// An operation taking a float.
  ClassBuilder& op(const std::string& name, void (T::*fn)(float)) {
    info_.ops[name] = OpInfo{name, [fn](Component& c, const OpArg& a) {
                               float v = 0.0f;
                               if (auto* f = std::get_if<float>(&a)) v = *f;
                               else if (auto* i = std::get_if<int>(&a)) v = static_cast<float>(*i);
                               (static_cast<T&>(c).*fn)(v);
                             }};
    return *this;
  }
  /// An operation taking a string.
  ClassBuilder& op(const std::string& name, void (T::*fn)(const std::string&)) {
    info_.ops[name] = OpInfo{name, [fn](Component& c, const OpArg& a) {
                               static const std::string empty;
                               auto* s = std::get_if<std::string>(&a);
                               (static_cast<T&>(c).*fn)(s ? *s : empty);
                             }};
    return *this;
  }
  /// Inherit the fields and operations of an already registered base class.
  template <class B>
  ClassBuilder& base();

 private:
  ComponentRegistry& reg_;
  ClassInfo& info_;
};

class ComponentRegistry {
 public:
  /// The process-wide registry.
  static ComponentRegistry& global();

  /// Registers (or re-registers) a class under a name.
  template <class T>
  ClassBuilder<T> add(const std::string& name) {
    static_assert(std::is_base_of_v<Component, T>);
    auto& info = classes_[name];
    info = ClassInfo{};
    info.name = name;
    info.type = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info.create = [] { return std::unique_ptr<Component>(new T()); };
    byType_[info.type] = &info;
    return ClassBuilder<T>(*this, info);
  }
  /// Class by name, or nullptr.
  const ClassInfo* find(const std::string& name) const;
  /// Class by C++ type, or nullptr.
  const ClassInfo* find(std::type_index type) const;
  /// Names of every registered class (sorted).
  std::vector<std::string> names() const;

 private:
  std::map<std::string, ClassInfo> classes_;  // node-based: addresses stay valid
  std::unordered_map<std::type_index, ClassInfo*> byType_;
};

template <class T>
template <class B>
ClassBuilder<T>& ClassBuilder<T>::base() {
  info_.base = reg_.find(typeid(B));
  return *this;
}

}  // namespace qb
