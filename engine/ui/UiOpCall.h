#pragma once
// What a button press, a toggle or a slider change calls: a component operation by name on a
// target object (Component::callOperation). From data:
//
//   "onPress": { "target": "/Player", "op": "JumpButton" }
//   "onChange": [ { "target": "/GameManager", "component": "GameManager", "op": "EnableShowFPS" } ]
//   "onClick": { "target": "/HUD", "op": "slotGoball", "arg": 2 }
//
// "target" is an object path as in other references ("." the widget's own template root,
// "/Root/Child" from the scene); left out, the widget's own object. A path that cannot be
// resolved when the widget is created is looked up by name when the call happens (the target
// may be created later in the scene). "component" picks the class; left out, the first
// component of the target that has the operation. "arg" is passed to the operation; left out, the
// widget's value is (a slider's value as a float, a toggle's state as 0 or 1; none for buttons).
#include <optional>
#include <string>
#include <vector>

#include "engine/core/FieldTraits.h"
#include "engine/core/Handle.h"
#include "engine/core/OpArg.h"

namespace qb {

class GameObject;

struct UiOpCall {
  Handle<GameObject> target;
  /// Path from data, used when `target` is empty (and for messages).
  std::string targetPath;
  /// Component class name, or "" for the first component with the operation.
  std::string component;
  /// Operation name.
  std::string op;
  /// Fixed argument from data; when absent the widget's value is passed.
  std::optional<OpArg> arg;

  /// Calls the operation; `self` is the widget's object, `who` names the widget in messages.
  /// False (and a logged error) when the target or the operation cannot be found.
  bool call(GameObject& self, const OpArg& value, const std::string& who) const;
};

/// The calls of one widget event, in order.
struct UiOpCalls {
  std::vector<UiOpCall> calls;
  /// Adds a call from code.
  UiOpCalls& add(GameObject* target, std::string op, std::string component = "") {
    UiOpCall c;
    c.target = Handle<GameObject>(target);
    c.op = std::move(op);
    c.component = std::move(component);
    calls.push_back(std::move(c));
    return *this;
  }
  bool empty() const { return calls.empty(); }
  /// Makes every call; returns how many succeeded.
  int call(GameObject& self, const OpArg& value, const std::string& who) const;
};

template <>
struct FieldTraits<UiOpCalls> {
  static std::string name() { return "operation calls"; }
  /// One call object or an array of them (see the header comment); null for none.
  static void read(const nlohmann::json& j, UiOpCalls& out, RefResolver& r);
};

}  // namespace qb
