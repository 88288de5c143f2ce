#include "engine/ui/UiTypes.h"

#include <cctype>

namespace qb {

bool UiAnchor::fromName(std::string_view name, UiAnchor& out) {
  std::string n;
  for (char c : name)
    if (c != '-' && c != '_' && c != ' ') n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Named {
    const char* name;
    float x, y;
  };
  static const Named table[] = {{"topleft", 0, 0},    {"top", 0.5f, 0},    {"topright", 1, 0},
                                {"left", 0, 0.5f},    {"center", 0.5f, 0.5f}, {"centre", 0.5f, 0.5f},
                                {"right", 1, 0.5f},   {"bottomleft", 0, 1}, {"bottom", 0.5f, 1},
                                {"bottomright", 1, 1}};
  if (n == "stretch") {
    out = UiAnchor{Vec2(0.0f), true};
    return true;
  }
  for (const Named& t : table)
    if (n == t.name) {
      out = UiAnchor{Vec2(t.x, t.y), false};
      return true;
    }
  return false;
}

void FieldTraits<UiAnchor>::read(const nlohmann::json& j, UiAnchor& out, RefResolver& r) {
  if (j.is_string()) {
    if (!UiAnchor::fromName(j.get<std::string>(), out))
      throw FieldError("unknown anchor \"" + j.get<std::string>() +
                       "\" (expected topLeft, top, topRight, left, center, right, bottomLeft, bottom, bottomRight or stretch)");
    return;
  }
  Vec2 p;
  FieldTraits<Vec2>::read(j, p, r);
  if (p.x < 0 || p.x > 1 || p.y < 0 || p.y > 1) throw FieldError("anchor fractions run from 0 to 1");
  out = UiAnchor{p, false};
}

}  // namespace qb
