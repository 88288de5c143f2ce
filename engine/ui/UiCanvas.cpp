/*
 * Works out how large a screen-space UI is drawn and which rectangle its widgets are anchored in.
 * layout() picks the whole-number scale first, then shrinks the safe area to the content rectangle
 * at that scale. UiSystem::layout calls it on each active canvas before laying out the widgets
 * below, which read both results.
 */
#include "engine/ui/UiCanvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"

namespace qb {

namespace {
int wholeFit(Vec2 reference, float margin, const ScreenRect& area) {
  const float fit =
      std::min(area.w / std::max(1.0f, reference.x + 2 * margin), area.h / std::max(1.0f, reference.y + 2 * margin));
  // The small bias keeps a fit that float rounding left at 1.99999 from dropping to 1.
  return std::max(1, static_cast<int>(std::floor(fit + 1e-4f)));
}
}  // namespace

int UiCanvas::fitScale(Vec2 reference, float margin, const ScreenRect& area, int thumb) {
  const int withMargin = wholeFit(reference, std::max(0.0f, margin), area);
  if (withMargin >= thumb) return withMargin;
  // On 667x375 with a 320x180 reference, margin 4 and thumb 2, the margin allows 1 (375 / 188 is
  // 1.99); without it 2 fits, so 2 is returned.
  return std::max(withMargin, std::min(thumb, wholeFit(reference, 0.0f, area)));
}

void UiCanvas::layout(Vec2 screenSize, const ScreenRect& safe) {
  screen_ = ScreenRect{0, 0, screenSize.x, screenSize.y};
  const float m = std::max(0.0f, safeMargin);
  scale_ = fixedScale > 0 ? fixedScale : fitScale(referenceSize, m, safe, thumbScale);
  // The margin, or what is left of it beside the layout where it had to give way.
  const float s = static_cast<float>(scale_);
  const float insetX = std::min(m * s, std::max(0.0f, std::floor((safe.w - referenceSize.x * s) / 2.0f)));
  const float insetY = std::min(m * s, std::max(0.0f, std::floor((safe.h - referenceSize.y * s) / 2.0f)));
  // Rounded inwards, so the content starts and ends on whole pixels inside the safe area.
  const float x0 = std::ceil(safe.x + insetX), y0 = std::ceil(safe.y + insetY);
  const float x1 = std::floor(safe.x + safe.w - insetX), y1 = std::floor(safe.y + safe.h - insetY);
  content_ = ScreenRect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void UiCanvas::registerClass(ComponentRegistry& r) {
  r.add<UiCanvas>("UiCanvas")
      .field("referenceSize", &UiCanvas::referenceSize)
      .field("safeMargin", &UiCanvas::safeMargin)
      .field("sortOrder", &UiCanvas::sortOrder)
      .field("fixedScale", &UiCanvas::fixedScale)
      .field("thumbScale", &UiCanvas::thumbScale)
      .field("navigable", &UiCanvas::navigable);
}

void UiCanvas::onEnable() { DrawList<UiCanvas>::add(this); }
void UiCanvas::onDestroy() { DrawList<UiCanvas>::remove(this); }

}  // namespace qb
