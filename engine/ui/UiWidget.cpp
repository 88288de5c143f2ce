/*
 * Turns a widget's anchor, offset, size and pivot into a rectangle of whole screen pixels, and
 * builds the path that names it. Layout needs the parent's rectangle already computed, and leaves
 * rect_, scale_ and canvas_ for drawing and touch tests to read.
 */
#include "engine/ui/UiWidget.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace qb {

UiWidget::UiWidget() = default;
UiWidget::~UiWidget() = default;

std::string UiWidget::path() const {
  std::string p = gameObject().name();
  // Climbs from the object to the root, putting each parent's name in front; siblings with equal
  // names therefore share a path.
  for (Transform* t = transform().parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
  return p;
}

Vec2 UiWidget::naturalSize(UiBackend*) const { return Vec2(0.0f); }

void UiWidget::layout(const ScreenRect& parent, int scale, UiCanvas* canvas, UiBackend* backend) {
  scale_ = scale;
  canvas_ = canvas;
  const float s = static_cast<float>(scale);
  // The object's own local position slides the widget from its place (x right, y up, virtual
  // pixels), so sequences and code can move widgets the way they move anything else.
  const Vec3& lp = transform().localPosition();
  const Vec2 off = offset + Vec2(lp.x, -lp.y);
  if (anchor.stretch) {
    // With offset 8 and size -16 at scale 2, a 640-pixel-wide parent gives a widget 16 pixels in
    // and 608 wide.
    rect_ = ScreenRect{std::round(parent.x + off.x * s), std::round(parent.y + off.y * s),
                       std::max(0.0f, std::round(parent.w + size.x * s)),
                       std::max(0.0f, std::round(parent.h + size.y * s))};
    return;
  }
  Vec2 sz = size;
  if (sz.x <= 0.0f || sz.y <= 0.0f) {
    const Vec2 nat = naturalSize(backend);
    // Each axis falls back by itself, so a fixed width can go with a natural height.
    if (sz.x <= 0.0f) sz.x = nat.x;
    if (sz.y <= 0.0f) sz.y = nat.y;
  }
  sz *= s;
  // One negative component is enough to take both from the anchor.
  const Vec2 pv = pivot.x < 0.0f || pivot.y < 0.0f ? anchor.point : pivot;
  const Vec2 at(parent.x + anchor.point.x * parent.w, parent.y + anchor.point.y * parent.h);
  // For a right anchor at 640, offset -8, width 24 and scale 2: 640 - 16 - 48 = 576, leaving a
  // 16-pixel margin.
  const Vec2 pos = at + off * s - pv * sz;
  rect_ = ScreenRect{std::round(pos.x), std::round(pos.y), std::round(sz.x), std::round(sz.y)};
}

void UiWidget::registerClass(ComponentRegistry& r) {
  r.add<UiWidget>("UiWidget")
      .field("anchor", &UiWidget::anchor)
      .field("offset", &UiWidget::offset)
      .field("size", &UiWidget::size)
      .field("pivot", &UiWidget::pivot)
      .field("ignoreSafeArea", &UiWidget::ignoreSafeArea)
      .field("blockTouches", &UiWidget::blockTouches)
      .field("focusable", &UiWidget::focusable);
}

}  // namespace qb
