/*
 * Builds a capsule as a rectangle with a circle at each end, or as a lone circle when no straight
 * part is left, and reads the direction from JSON.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"

namespace qb {

std::string CapsuleCollider::buildPieces(const Vec2& scale, std::vector<ColliderPiece>& out) const {
  const Vec2 size = size_;
  if (!(size.x > 0.0f && size.y > 0.0f) || !std::isfinite(size.x) || !std::isfinite(size.y))
    return log::cat("size (", size.x, ", ", size.y, ") is not positive");
  const Vec2 s = size * scale;
  const Vec2 c = offset() * scale;
  const bool vertical = direction_ == CapsuleDirection::Vertical;
  const float r = (vertical ? s.x : s.y) * 0.5f;
  // Upright at scale 1, size (0.5, 1) gives r 0.25 and half 0.25; size (1, 0.5) gives r 0.5 and
  // half 0, so one circle.
  const float half = std::max(0.0f, (vertical ? s.y : s.x) * 0.5f - r);  // half the straight part
  const Vec2 axis = vertical ? Vec2(0.0f, 1.0f) : Vec2(1.0f, 0.0f);
  const Vec2 side = vertical ? Vec2(1.0f, 0.0f) : Vec2(0.0f, 1.0f);
  if (half <= 0.0f) {
    out.push_back({ColliderPiece::Kind::Circle, {c}, r});
    return "";
  }
  // The corners run counter-clockwise when vertical but clockwise when horizontal, so whoever
  // takes the piece must not rely on the winding.
  out.push_back(
      {ColliderPiece::Kind::Polygon,
       {c - axis * half - side * r, c - axis * half + side * r, c + axis * half + side * r, c + axis * half - side * r},
       0.0f});
  out.push_back({ColliderPiece::Kind::Circle, {c + axis * half}, r});
  out.push_back({ColliderPiece::Kind::Circle, {c - axis * half}, r});
  return "";
}

// Just these spellings pass; on a throw, out keeps its value.
void FieldTraits<CapsuleDirection>::read(const nlohmann::json& j, CapsuleDirection& out, RefResolver&) {
  if (j.is_string() && (j.get<std::string>() == "vertical" || j.get<std::string>() == "Vertical"))
    out = CapsuleDirection::Vertical;
  else if (j.is_string() && (j.get<std::string>() == "horizontal" || j.get<std::string>() == "Horizontal"))
    out = CapsuleDirection::Horizontal;
  else throw FieldError("expected \"vertical\" or \"horizontal\", got " + jsonPreview(j));
}

}  // namespace qb
