/*
 * Sizes a label for layout and draws it at the whole-number scale that layout stored.
 * UiWidget::layout asks naturalSize for any dimension left at 0, then sets rect_ and scale_; draw
 * depends on both, so layout has to run first.
 */
#include "engine/ui/UiText.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/WorldText.h"

namespace qb {

Vec2 UiText::naturalSize(UiBackend* backend) const {
  if (!backend) return Vec2(0.0f);
  // Measured at one pixel per font pixel because the result is in virtual pixels; layout
  // multiplies it by the canvas scale afterwards.
  return backend->measureText(text, 1) * static_cast<float>(std::max(1, fontScale));
}

void UiText::draw(UiBackend& backend) {
  if (text.empty() || color.a <= 0.0f) return;
  // A fontScale of 2 on a canvas at scale 3 gives 6 screen pixels per font pixel; 0 or less counts
  // as 1.
  const int px = std::max(1, fontScale) * scale_;
  const Vec2 extent = backend.measureText(text, px);
  float x = rect_.x;
  if (align == TextAlign::Center) x = rect_.x + std::floor(rect_.w / 2);
  else if (align == TextAlign::Right) x = rect_.x + rect_.w;
  const float y = rect_.y + std::floor((rect_.h - extent.y) / 2);
  if (outline.a > 0.0f) {
    // Dark letters (a reloading count) get a light rim instead, so they still stand out.
    const float lum = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    const float rimLum = 0.3f * outline.r + 0.59f * outline.g + 0.11f * outline.b;
    // When letters and outline fall on the same side of half brightness, the outline colour is
    // inverted and its alpha kept: black on black gets a white rim.
    const Color rim = (lum < 0.5f) == (rimLum < 0.5f)
                          ? Color{1.0f - outline.r, 1.0f - outline.g, 1.0f - outline.b, outline.a}
                          : outline;
    const float o = static_cast<float>(scale_);
    // Eight copies, shifted by one virtual pixel, go down first so the letters cover their
    // middles.
    for (const Vec2 d :
         {Vec2(-o, 0), Vec2(o, 0), Vec2(0, -o), Vec2(0, o), Vec2(-o, -o), Vec2(o, -o), Vec2(-o, o), Vec2(o, o)})
      backend.drawText(text, Vec2(x, y) + d, px, rim, align);
  }
  backend.drawText(text, Vec2(x, y), px, color, align);
}

void UiText::registerClass(ComponentRegistry& r) {
  r.add<UiText>("UiText")
      .base<UiWidget>()
      .field("text", &UiText::text)
      .field("color", &UiText::color)
      .field("fontScale", &UiText::fontScale)
      .field("align", &UiText::align)
      .field("outline", &UiText::outline);
}

}  // namespace qb
