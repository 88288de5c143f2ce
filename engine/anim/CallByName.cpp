/*
 * Connects operation names and arguments found in data to component code. Arguments are read from
 * JSON into an OpArg when the data loads; later a call finds the components whose class knows the
 * operation and runs it on them.
 */
#include "engine/anim/CallByName.h"

#include <sstream>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace qb {

int callOperationOnObject(GameObject& go, const std::string& op, const OpArg& arg) {
  // Collect first: an operation may add or remove components on this very object.
  std::vector<Handle<Component>> targets;
  for (auto& c : go.components())
    if (c->classInfo() && c->classInfo()->op(op)) targets.emplace_back(c.get());
  int called = 0;
  for (auto& h : targets) {
    // The handle yields null once its component is gone, perhaps through an earlier call in this
    // loop.
    Component* c = h.get();
    if (!c) continue;
    if (c->callOperation(op, arg)) ++called;
  }
  return called;
}

std::string describeOpArg(const OpArg& arg) {
  if (auto* i = std::get_if<int>(&arg)) return std::to_string(*i);
  if (auto* f = std::get_if<float>(&arg)) {
    // Streaming writes 0.5 as "0.5", where std::to_string would give "0.500000".
    std::ostringstream s;
    s << *f;
    return s.str();
  }
  if (auto* s = std::get_if<std::string>(&arg)) return "\"" + *s + "\"";
  return "";
}

OpArg readOpArg(const nlohmann::json& j, const std::string& where) {
  if (j.is_null()) return {};
  if (j.is_number_integer()) return static_cast<int>(j.get<long long>());
  if (j.is_number_float()) return static_cast<float>(j.get<double>());
  if (j.is_string()) return j.get<std::string>();
  if (j.is_boolean()) return j.get<bool>() ? 1 : 0;
  throw DataError(where + ": an argument must be a number or a string, got " + jsonKind(j));
}

}  // namespace qb
