#include "engine/ui/UiCanvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"

namespace qb {

int UiCanvas::fitScale(Vec2 reference, float margin, const ScreenRect& area) {
  const float m = std::max(0.0f, margin);
  const float fit =
      std::min(area.w / std::max(1.0f, reference.x + 2 * m), area.h / std::max(1.0f, reference.y + 2 * m));
  return std::max(1, static_cast<int>(std::floor(fit + 1e-4f)));
}

void UiCanvas::layout(Vec2 screenSize, const ScreenRect& safe) {
  screen_ = ScreenRect{0, 0, screenSize.x, screenSize.y};
  const float m = std::max(0.0f, safeMargin);
  scale_ = fixedScale > 0 ? fixedScale : fitScale(referenceSize, m, safe);
  const float inset = m * static_cast<float>(scale_);
  const float x0 = std::ceil(safe.x + inset), y0 = std::ceil(safe.y + inset);
  const float x1 = std::floor(safe.x + safe.w - inset), y1 = std::floor(safe.y + safe.h - inset);
  content_ = ScreenRect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void UiCanvas::registerClass(ComponentRegistry& r) {
  r.add<UiCanvas>("UiCanvas")
      .field("referenceSize", &UiCanvas::referenceSize)
      .field("safeMargin", &UiCanvas::safeMargin)
      .field("sortOrder", &UiCanvas::sortOrder)
      .field("fixedScale", &UiCanvas::fixedScale)
      .field("navigable", &UiCanvas::navigable);
}

void UiCanvas::onEnable() { DrawList<UiCanvas>::add(this); }
void UiCanvas::onDestroy() { DrawList<UiCanvas>::remove(this); }

}  // namespace qb
