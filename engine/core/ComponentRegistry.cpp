/*
 * Looks up component classes by name or C++ type, and their fields and operations by name; an
 * unknown one gives nullptr.
 */
#include "engine/core/ComponentRegistry.h"

namespace qb {

// The class itself is searched before its bases, so a derived field hides a base field of the same
// name. Within one class the first one added wins.
const FieldInfo* ClassInfo::field(const std::string& n) const {
  for (const ClassInfo* c = this; c; c = c->base)
    for (const auto& f : c->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* ClassInfo::op(const std::string& n) const {
  for (const ClassInfo* c = this; c; c = c->base) {
    auto it = c->ops.find(n);
    if (it != c->ops.end()) return &it->second;
  }
  return nullptr;
}

ComponentRegistry& ComponentRegistry::global() {
  static ComponentRegistry r;
  return r;
}

const ClassInfo* ComponentRegistry::find(const std::string& name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : &it->second;
}

const ClassInfo* ComponentRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [k, v] : classes_) out.push_back(k);
  return out;
}

}  // namespace qb
