#pragma once
// Object templates: a JSON file describes an object tree, its components and their field values.
//
//   { "name": "Skeleton", "tag": "Enemy", "layer": 9, "position": [0, 0],
//     "components": [ { "type": "Skeleton", "speed": 1.2, "// speed": "walk speed, units/s" } ],
//     "children": [ { "name": "Eye", ... },
//                   { "template": "templates/torch.json", "position": [0, 0.2],
//                     "set": { "Light.intensity": 2, "Flame:Sprite.order": 3 } } ] }
//
// Keys starting with "//" are comments. A node with "template" is a copy of another template;
// its name, tag, layer, active, position, rotation and scale override that template's root, "set"
// overrides fields ("Component.field" on the root, "Child/Path:Component.field" below it,
// "Component#2.field" for the second component of that class), "components" and "children" add
// to it. Field references name objects by path from the template's root ("." is the root).
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/FieldTraits.h"

namespace qb {

using Json = nlohmann::json;

class Template {
 public:
  Template() = default;
  /// A template from parsed JSON; `source` names it in messages. Throws DataError when invalid.
  static std::shared_ptr<const Template> fromJson(Json root, std::string source);
  /// Loads and checks a template file (relative to the asset roots). Throws DataError.
  static std::shared_ptr<const Template> load(const std::string& path);
  /// Loaded templates are kept; this returns the cached copy or loads it. Throws DataError.
  static std::shared_ptr<const Template> get(const std::string& path);
  /// Forgets every cached template.
  static void clearCache();

  const Json& root() const { return root_; }
  const std::string& source() const { return source_; }
  /// Name of the root object.
  std::string rootName() const;

 private:
  Json root_;
  std::string source_;
};

/// Reads and parses a JSON data file from the asset roots. Throws DataError naming the file.
Json loadJsonAsset(const std::string& path, const char* what = "file");

/// Same, with the message naming the kind of file first ("sequence 'path': ...").
Json loadJsonAssetOf(const std::string& kind, const std::string& path);

/// A field override key of a template copy: "[Child/Path:]Component[#n].field".
struct OverrideKey {
  std::string path;       ///< object below the copy's root ("" for the root)
  std::string component;  ///< component class name
  int nth = 1;            ///< which component of that class on the object, from 1
  std::string field;      ///< field name
  bool ok = false;        ///< the key had the "Component.field" form
};
OverrideKey parseOverrideKey(const std::string& key);

/// Checks one object node (and everything below it) against the component registry.
/// Throws DataError naming `source`, the object and the field.
void validateNode(const Json& node, const std::string& source, const std::string& objectPath);

/// A template named by a field: the path from data, loaded when first used.
struct TemplateRef {
  std::string path;
  std::shared_ptr<const Template> tpl;
  /// The template, or nullptr when the field was empty.
  const Template* get() const { return tpl.get(); }
  explicit operator bool() const { return tpl != nullptr; }
};

template <>
struct FieldTraits<TemplateRef> {
  static std::string name() { return "template"; }
  /// A template path, or null for none; the file is loaded and checked at once.
  static void read(const nlohmann::json& j, TemplateRef& out, RefResolver&);
};

}  // namespace qb
