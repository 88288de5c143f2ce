/*
 * Turns JSON files into checked object templates and rejects bad data with a DataError naming the
 * file, the object and the field. Control runs from get through load and fromJson to validateNode,
 * which walks the node tree and calls get again for a node that copies another template, so the
 * nested file is checked and cached before the outer one. Two shared containers link those calls:
 * the cache of finished templates, and the set of paths still loading, which stops cycles.
 * Overrides are checked against the copied template's tree, field values by setting them on a
 * throwaway component.
 */
#include "engine/core/Template.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/DataRange.h"
#include "engine/core/JsonRead.h"

namespace qb {
namespace {

// Holds finished templates only: get adds an entry after load has returned, so a file that fails
// its check leaves nothing here.
std::map<std::string, std::shared_ptr<const Template>>& cache() {
  static std::map<std::string, std::shared_ptr<const Template>> c;
  return c;
}
// Shared by nested loads. If A copies B and B copies A, the second load of A finds its path still
// listed and throws.
std::set<std::string>& loading() {  // guards against a template that contains itself
  static std::set<std::string> s;
  return s;
}

// Searching backwards from position 0 can match only at the start, so "// speed" is a comment and
// "speed // x" is not.
bool isComment(const std::string& k) { return k.rfind("//", 0) == 0; }

// Takes the place of object lookup during a check, when the template's objects have not been
// built: a reference resolves to nullptr, and validating() tells the field reader that this is
// only a check.
class CheckOnly : public RefResolver {
 public:
  GameObject* resolveObject(const std::string&) override { return nullptr; }
  bool validating() const override { return true; }
};

// Builds the common start of the messages, such as "a.json: object 'Skeleton/Eye'"; an object with
// no name shows as '?'.
std::string where(const std::string& source, const std::string& obj) {
  return source + ": object '" + (obj.empty() ? std::string("?") : shortText(obj)) + "'";
}

// The field's own setter decides whether a value is valid, so the rules for a type need no second
// copy here. Its FieldError does not carry the place in the data, which is why it is rethrown as a
// DataError with file, object, component and field in front.
void checkFieldValue(const ClassInfo& info, const std::string& fieldName, const Json& value, const std::string& source,
                     const std::string& obj) {
  const FieldInfo* f = info.field(fieldName);
  if (!f)
    throw DataError(where(source, obj) + ": component '" + info.name + "': field '" + shortText(fieldName) +
                    "': the class has no such field");
  // Without a create function there is no scratch component to set, so the check ends with the
  // field name.
  if (!info.create) return;
  auto scratch = info.create();
  CheckOnly r;
  try {
    f->set(*scratch, value, r);
  } catch (const FieldError& e) {
    throw DataError(where(source, obj) + ": component '" + info.name + "': field '" + fieldName + "': " + e.what());
  }
}

// An absent key passes. For "position", [1, 2] and [1, 2, 0] are accepted and [1] is refused;
// "rotation" may also be a single bare number. Each number must lie between minus and plus the
// limit chosen by the key.
void checkVec(const Json& node, const char* key, const std::string& source, const std::string& obj) {
  if (!node.contains(key)) return;
  const Json& v = node[key];
  const std::string k = key;
  const double limit = k == "position" ? limits::kCoordinate : k == "scale" ? limits::kScale : limits::kAngle;
  auto inRange = [&](const Json& e) {
    const std::string p = limits::rangeProblem(e.get<double>(), -limit, limit);
    if (!p.empty()) throw DataError(where(source, obj) + ": field '" + key + "': " + p);
  };
  if (k == "rotation" && v.is_number()) return inRange(v);
  // Shape and element types are settled before inRange runs, because it reads each element as a
  // double.
  bool ok = v.is_array() && v.size() >= 2 && v.size() <= 3;
  if (ok)
    for (auto& e : v) ok = ok && e.is_number();
  if (!ok) throw DataError(where(source, obj) + ": field '" + key + "': expected 2 or 3 numbers, got " + jsonKind(v));
  for (auto& e : v) inRange(e);
}

// Resolves one path segment per call: "Body/Eye" looks for a child named "Body", then searches
// that child for "Eye". An empty path or "." is the node itself. The result points into the JSON
// of a template, so it is valid only while that template is alive.
const Json* findNodeByPath(const Json& root, const std::string& path) {
  if (path.empty() || path == ".") return &root;
  const auto slash = path.find('/');
  const std::string head = path.substr(0, slash);
  if (!root.contains("children")) return nullptr;
  for (const Json& c : root["children"]) {
    std::string name;
    if (c.contains("name") && c["name"].is_string()) name = c["name"].get<std::string>();
    else if (c.contains("template") && c["template"].is_string()) {
      // An unnamed copy goes by its template's root name. If that template cannot be loaded the
      // name stays empty and the child is passed over.
      try {
        name = Template::get(c["template"].get<std::string>())->rootName();
      } catch (const DataError&) {
      }
    }
    if (name != head) continue;
    if (slash == std::string::npos) return &c;
    // Below a template instance, continue inside the referenced template.
    if (c.contains("template") && !c.contains("children")) {
      auto t = Template::get(c["template"].get<std::string>());
      if (const Json* r = findNodeByPath(t->root(), path.substr(slash + 1))) return r;
    }
    // A miss here does not end the search: a later sibling of the same name may still hold the
    // rest of the path.
    if (const Json* r = findNodeByPath(c, path.substr(slash + 1))) return r;
  }
  return nullptr;
}

// The component entries of a node, including those of the template it copies.
void componentTypes(const Json& node, std::vector<std::string>& out) {
  // Types from the copied template come before the node's own, through every level of copying. The
  // recursion ends because a template that contains itself fails to load.
  if (node.contains("template") && node["template"].is_string())
    componentTypes(Template::get(node["template"].get<std::string>())->root(), out);
  if (node.contains("components"))
    for (const Json& c : node["components"])
      if (c.contains("type") && c["type"].is_string()) out.push_back(c["type"].get<std::string>());
}

}  // namespace

Json loadJsonAsset(const std::string& path, const char* what) {
  std::string problem;
  auto text = assets::readText(path, limits::kTemplateFileBytes, &problem);
  // An empty problem means the file was not found; otherwise the reader's own message, such as one
  // about the size limit, is passed on.
  if (!text)
    throw DataError(shortText(path) + ": " +
                    (problem.empty() ? std::string(what) + " not found in the asset folders" : problem));
  try {
    return parseJson(*text);
  } catch (const Json::exception& e) {
    throw DataError(path + ": not valid JSON: " + e.what());
  }
}

// Puts the kind in front of the inner message, for example "sequence 'a.json': a.json: file not
// found in the asset folders".
Json loadJsonAssetOf(const std::string& kind, const std::string& path) {
  try {
    return loadJsonAsset(path);
  } catch (const DataError& e) {
    throw DataError(kind + " '" + path + "': " + e.what());
  }
}

// "Flame:Sprite#2.order" gives path "Flame", component "Sprite", nth 2 and field "order". The path
// is cut off first, so a dot inside it cannot be taken for the one before the field. Callers must
// test ok: it stays false when the dot is missing or has nothing before or after it.
OverrideKey parseOverrideKey(const std::string& full) {
  OverrideKey k;
  std::string key = full;
  const auto colon = key.find(':');
  if (colon != std::string::npos) {
    k.path = key.substr(0, colon);
    key = key.substr(colon + 1);
  }
  const auto dot = key.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == key.size()) return k;
  k.component = key.substr(0, dot);
  k.field = key.substr(dot + 1);
  if (auto hash = k.component.find('#'); hash != std::string::npos) {
    // Text that is not a number reads as 0, and the lower bound of 1 turns that into the first
    // component.
    k.nth = std::max(1, std::atoi(k.component.c_str() + hash + 1));
    k.component = k.component.substr(0, hash);
  }
  k.ok = true;
  return k;
}

// The root is checked with an empty parentPath, and each child gets its parent's full path, so
// messages can name "Skeleton/Eye". The first problem found throws and ends the whole check.
void validateNode(const Json& node, const std::string& source, const std::string& parentPath) {
  if (!node.is_object()) throw DataError(source + ": object under '" + parentPath + "': expected a JSON object");
  std::string name;
  if (node.contains("name")) {
    if (!node["name"].is_string()) throw DataError(where(source, parentPath) + ": field 'name': expected a string");
    name = node["name"].get<std::string>();
  }
  // A template copy without a name of its own goes by the template's root name, or its path.
  if (name.empty() && node.contains("template") && node["template"].is_string()) {
    const std::string path = node["template"].get<std::string>();
    // A failure is ignored here because the name only serves messages; the "template" check
    // further down loads the same path and reports the error against its field.
    try {
      name = Template::get(path)->rootName();
    } catch (const DataError&) {
    }
    if (name.empty()) name = "copy of " + path;
  }
  // The complete list of object keys. A new key must be added here, or nodes that use it are
  // rejected as having an unknown field.
  static const std::set<std::string> keys = {"name",     "tag",        "layer",          "active",   "position",
                                             "rotation", "scale",      "components",     "children", "template",
                                             "set",      "keepOnLoad", "runsWhilePaused"};
  const std::string obj = parentPath.empty() ? name : parentPath + "/" + name;
  for (auto it = node.begin(); it != node.end(); ++it)
    if (!isComment(it.key()) && !keys.count(it.key()))
      throw DataError(where(source, obj) + ": field '" + shortText(it.key()) + "': not a field of an object");
  if (node.contains("tag") && !node["tag"].is_string())
    throw DataError(where(source, obj) + ": field 'tag': expected a string");
  if (node.contains("active") && !node["active"].is_boolean())
    throw DataError(where(source, obj) + ": field 'active': expected true or false");
  if (node.contains("runsWhilePaused") && !node["runsWhilePaused"].is_boolean())
    throw DataError(where(source, obj) + ": field 'runsWhilePaused': expected true or false");
  if (node.contains("keepOnLoad") && !node["keepOnLoad"].is_boolean())
    throw DataError(where(source, obj) + ": field 'keepOnLoad': expected true or false");
  if (node.contains("layer")) {
    const Json& l = node["layer"];
    // The number must be a JSON integer, so 9 passes while 9.5 and 32 do not.
    const bool ok = (l.is_number_integer() && l.get<int64_t>() >= 0 && l.get<int64_t>() <= 31) ||
                    (l.is_string() && layers::byName(l.get<std::string>()) >= 0);
    if (!ok)
      throw DataError(where(source, obj) + ": field 'layer': expected a layer 0 to 31 or a layer name, got " +
                      jsonPreview(l));
  }
  checkVec(node, "position", source, obj);
  checkVec(node, "rotation", source, obj);
  checkVec(node, "scale", source, obj);

  const Json* copied = nullptr;
  // Keeps the copied template alive while the pointer to its root is in use by the override
  // checks.
  std::shared_ptr<const Template> nested;
  if (node.contains("template")) {
    if (!node["template"].is_string()) throw DataError(where(source, obj) + ": field 'template': expected a path");
    try {
      nested = Template::get(node["template"].get<std::string>());
    } catch (const DataError& e) {
      throw DataError(where(source, obj) + ": field 'template': " + e.what());
    }
    copied = &nested->root();
  }
  if (node.contains("components")) {
    if (!node["components"].is_array()) throw DataError(where(source, obj) + ": field 'components': expected an array");
    if (node["components"].size() > limits::kObjectComponents)
      throw DataError(where(source, obj) + ": field 'components': " + std::to_string(node["components"].size()) +
                      " components, more than the " + std::to_string(limits::kObjectComponents) +
                      " an object may have");
    for (const Json& c : node["components"]) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        throw DataError(where(source, obj) + ": a component entry needs \"type\"");
      const std::string type = c["type"].get<std::string>();
      const ClassInfo* info = ComponentRegistry::global().find(type);
      if (!info) throw DataError(where(source, obj) + ": component '" + shortText(type) + "': no such component class");
      for (auto it = c.begin(); it != c.end(); ++it) {
        // Apart from "type" and comments, every key counts as a field name, so a misspelt field is
        // an error.
        if (it.key() == "type" || isComment(it.key())) continue;
        checkFieldValue(*info, it.key(), it.value(), source, obj);
      }
    }
  }
  if (node.contains("set")) {
    if (!copied) throw DataError(where(source, obj) + ": field 'set': only a template copy can override fields");
    if (!node["set"].is_object()) throw DataError(where(source, obj) + ": field 'set': expected an object");
    for (auto it = node["set"].begin(); it != node["set"].end(); ++it) {
      if (isComment(it.key())) continue;
      const OverrideKey k = parseOverrideKey(it.key());
      if (!k.ok)
        throw DataError(where(source, obj) + ": override '" + shortText(it.key()) + "': expected \"Component.field\"");
      const std::string& path = k.path;
      const std::string& comp = k.component;
      const std::string& field = k.field;
      // The search starts at the template's root, not at this node, so an override cannot reach a
      // child that this node adds itself.
      const Json* target = findNodeByPath(*copied, path);
      if (!target)
        throw DataError(where(source, obj) + ": override '" + shortText(it.key()) + "': no object '" + shortText(path) +
                        "' in the template");
      std::vector<std::string> types;
      componentTypes(*target, types);
      bool found = false;
      for (auto& t : types) found = found || t == comp;
      if (!found)
        throw DataError(where(source, obj) + ": override '" + shortText(it.key()) + "': the object has no component '" +
                        shortText(comp) + "'");
      const ClassInfo* info = ComponentRegistry::global().find(comp);
      if (!info) throw DataError(where(source, obj) + ": component '" + shortText(comp) + "': no such component class");
      checkFieldValue(*info, field, it.value(), source, obj);
    }
  }
  if (node.contains("children")) {
    if (!node["children"].is_array()) throw DataError(where(source, obj) + ": field 'children': expected an array");
    if (node["children"].size() > limits::kObjectChildren)
      throw DataError(where(source, obj) + ": field 'children': " + std::to_string(node["children"].size()) +
                      " children, more than the " + std::to_string(limits::kObjectChildren) + " an object may have");
    for (const Json& ch : node["children"]) validateNode(ch, source, obj);
  }
}

// Validation comes before the moves, since it still needs both the JSON and the source name.
std::shared_ptr<const Template> Template::fromJson(Json root, std::string source) {
  validateNode(root, source, "");
  auto t = std::make_shared<Template>();
  t->root_ = std::move(root);
  t->source_ = std::move(source);
  return t;
}

// Reads the file afresh on each call and does not store the result; get is the cached way in.
std::shared_ptr<const Template> Template::load(const std::string& path) {
  Json j = loadJsonAsset(path);
  if (loading().count(path)) throw DataError(path + ": the template contains itself");
  loading().insert(path);
  try {
    auto t = fromJson(std::move(j), path);
    loading().erase(path);
    return t;
  } catch (...) {
    // The path must leave the set on failure too, or the next attempt would wrongly report a
    // template that contains itself.
    loading().erase(path);
    throw;
  }
}

std::shared_ptr<const Template> Template::get(const std::string& path) {
  auto it = cache().find(path);
  if (it != cache().end()) return it->second;
  auto t = load(path);
  // Stored by key after the load, which may itself have added nested templates to the map.
  cache()[path] = t;
  return t;
}

// Templates still held through a shared pointer live on; the next get of a path reads its file
// again.
void Template::clearCache() { cache().clear(); }

// Follows a chain of copies until a root has a name of its own, and may load files on the way, so
// it can throw DataError.
std::string Template::rootName() const {
  if (root_.contains("name") && root_["name"].is_string()) return root_["name"].get<std::string>();
  if (root_.contains("template") && root_["template"].is_string())
    return get(root_["template"].get<std::string>())->rootName();
  return "";
}

// Reading the field goes through the cache, so fields that name the same path share one template.
void FieldTraits<TemplateRef>::read(const nlohmann::json& j, TemplateRef& out, RefResolver&) {
  readAssetRef(j, out, "a template path", [](TemplateRef& r) { r.tpl = Template::get(r.path); });
}

}  // namespace qb
