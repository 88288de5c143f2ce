/*
 * Keeps an enabled text in the shared draw list and binds its fields to their names in data.
 * Enabling adds the object; disabling, destroying and the destructor all ask for its removal, so
 * that no pointer to a dead text stays behind.
 */
#include "engine/render/WorldText.h"

#include "engine/core/ComponentRegistry.h"

namespace qb {

WorldText::WorldText() = default;
WorldText::~WorldText() { DrawList<WorldText>::remove(this); }

void WorldText::onEnable() { DrawList<WorldText>::add(this); }
void WorldText::onDisable() { DrawList<WorldText>::remove(this); }
void WorldText::onDestroy() { DrawList<WorldText>::remove(this); }

void WorldText::registerClass(ComponentRegistry& r) {
  r.add<WorldText>("WorldText")
      .field("text", &WorldText::text)
      .field("color", &WorldText::color)
      .field("size", &WorldText::size)
      .field("align", &WorldText::align)
      .field("sortingLayer", &WorldText::sortingLayer)
      .field("order", &WorldText::order);
}

// An unknown word or a value of another kind throws before `out` is written, so the old alignment
// survives a failed read.
void FieldTraits<TextAlign, void>::read(const nlohmann::json& j, TextAlign& out, RefResolver&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (s == "left") out = TextAlign::Left;
    else if (s == "center") out = TextAlign::Center;
    else if (s == "right") out = TextAlign::Right;
    else throw FieldError("expected \"left\", \"center\" or \"right\", got \"" + s + "\"");
  } else if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() <= 2) {
    // The check above lets through 0 to 2, so 3 or -1 ends in the error below.
    out = static_cast<TextAlign>(j.get<int>());
  } else {
    throw FieldError("expected \"left\", \"center\" or \"right\", got " + jsonKind(j));
  }
}

}  // namespace qb
