/*
 * Measures a label for layout and draws it as one block of text in the rectangle that layout gave
 * it.
 */
#include "engine/ui/UiText.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/WorldText.h"

namespace qb {

Vec2 UiText::naturalSize(UiBackend* backend) const {
  if (!backend) return Vec2(0.0f);
  // Measured at scale 1 because layout multiplies the result by the canvas scale.
  return backend->measureText(text, 1) * static_cast<float>(std::max(1, fontScale));
}

void UiText::draw(UiBackend& backend) {
  if (text.empty() || color.a <= 0.0f) return;
  // With fontScale 2 on a canvas of scale 3, a font pixel covers 6 screen pixels.
  const int px = std::max(1, fontScale) * scale_;
  const Vec2 extent = backend.measureText(text, px);
  float x = rect_.x;
  if (align == TextAlign::Center) x = rect_.x + std::floor(rect_.w / 2);
  else if (align == TextAlign::Right) x = rect_.x + rect_.w;
  const float y = rect_.y + std::floor((rect_.h - extent.y) / 2);
  backend.drawText(text, Vec2(x, y), px, color, align);
}

void UiText::registerClass(ComponentRegistry& r) {
  r.add<UiText>("UiText")
      .base<UiWidget>()
      .field("text", &UiText::text)
      .field("color", &UiText::color)
      .field("fontScale", &UiText::fontScale)
      .field("align", &UiText::align);
}

}  // namespace qb
