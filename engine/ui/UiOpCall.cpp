/*
 * Turns JSON into operation calls and makes them when a widget fires. Reading resolves the target
 * path at once if it can and keeps the text, so a call whose object did not exist yet looks it up
 * again when made. Bad data throws FieldError, while a target or operation missing at call time is
 * logged and counts as a failed call.
 */
#include "engine/ui/UiOpCall.h"

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace qb {
namespace {

UiOpCall readOne(const nlohmann::json& j, RefResolver& r) {
  if (!j.is_object())
    throw FieldError("expected an operation call {\"target\": path, \"op\": name}, got " + jsonKind(j));
  UiOpCall c;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    // Keys that begin with "//" are notes in the data and are skipped, not refused as unknown.
    if (k.rfind("//", 0) == 0) continue;
    if (k == "target") {
      if (it->is_null()) continue;
      if (!it->is_string()) throw FieldError("\"target\" must be an object path, got " + jsonKind(*it));
      c.targetPath = it->get<std::string>();
      // An unresolved path is no error here; the handle stays empty and call() searches by
      // targetPath.
      if (GameObject* go = r.resolveObject(c.targetPath)) c.target = Handle<GameObject>(go);
    } else if (k == "component") {
      if (!it->is_string()) throw FieldError("\"component\" must be a class name");
      c.component = it->get<std::string>();
    } else if (k == "op") {
      if (!it->is_string() || it->get<std::string>().empty()) throw FieldError("\"op\" must be an operation name");
      c.op = it->get<std::string>();
    } else if (k == "arg") {
      if (it->is_boolean()) c.arg = OpArg(it->get<bool>() ? 1 : 0);
      else if (it->is_number_integer()) c.arg = OpArg(static_cast<int>(it->get<std::int64_t>()));
      else if (it->is_number()) c.arg = OpArg(static_cast<float>(it->get<double>()));
      else if (it->is_string()) c.arg = OpArg(it->get<std::string>());
      else throw FieldError("\"arg\" must be a number, true/false or a string");
    } else {
      throw FieldError("unknown entry \"" + k + "\" in an operation call (expected target, component, op, arg)");
    }
  }
  if (c.op.empty()) throw FieldError("an operation call needs \"op\"");
  return c;
}

}  // namespace

bool UiOpCall::call(GameObject& self, const OpArg& value, const std::string& who) const {
  GameObject* go = target.get();
  if (!go && !targetPath.empty()) {
    std::string p = targetPath;
    while (!p.empty() && p.front() == '/') p.erase(0, 1);
    // Leading slashes are gone by now, so "/" alone means the widget's own object, as "." does.
    go = p.empty() || p == "." ? &self : self.world().find(p);
  } else if (!go && targetPath.empty() && !target.token()) {
    go = &self;
  }
  if (!go) {
    log::error(who, ": operation ", op, ": no target object \"", targetPath, "\"");
    return false;
  }
  const OpArg& a = arg ? *arg : value;
  for (auto& c : go->components()) {
    if (!component.empty() && c->className() != component) continue;
    const ClassInfo* info = c->classInfo();
    if (!info || !info->op(op)) {
      // A named class is searched no further than its first component on the object.
      if (!component.empty()) break;
      continue;
    }
    return c->callOperation(op, a);
  }
  log::error(who, ": no component", component.empty() ? "" : " " + component, " on '", go->name(),
             "' has the operation ", op);
  return false;
}

int UiOpCalls::call(GameObject& self, const OpArg& value, const std::string& who) const {
  int ok = 0;
  // A failed call does not stop the ones after it.
  for (const UiOpCall& c : calls) ok += c.call(self, value, who) ? 1 : 0;
  return ok;
}

void FieldTraits<UiOpCalls>::read(const nlohmann::json& j, UiOpCalls& out, RefResolver& r) {
  // Filled aside and moved at the end, so a FieldError leaves `out` as it was.
  UiOpCalls calls;
  if (j.is_null()) {
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        calls.calls.push_back(readOne(j[i], r));
      } catch (const FieldError& e) {
        throw FieldError("call " + std::to_string(i) + ": " + e.what());
      }
    }
  } else {
    calls.calls.push_back(readOne(j, r));
  }
  out = std::move(calls);
}

}  // namespace qb
