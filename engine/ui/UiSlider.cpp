/*
 * Keeps a value within a range and draws it as a bar. Fingers, focus keys and code all end in
 * setValue, which clamps, drops a non-change and then runs onChange and the listeners. Finger and
 * key changes are also recorded as input events, here and not in setValue, because UiSystem
 * records the slider events it plays back through setValue itself.
 */
#include "engine/ui/UiSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

namespace qb {

float UiSlider::clampValue(float v) const {
  // The range may run backwards (min 10, max 0), but std::clamp needs its bounds in order.
  const float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void UiSlider::awake() {
  // Data may give a value outside the range; it starts inside without a report.
  value_ = clampValue(value_);
}

bool UiSlider::setValue(float v) {
  v = clampValue(v);
  if (v == value_) return false;
  value_ = v;
  onChange.call(gameObject(), OpArg(value_), "slider " + path());
  // Iterates over a copy, so a listener may add another without upsetting the loop; the new one
  // first runs at the next change.
  for (auto& fn : std::vector<std::function<void(float)>>(listeners_)) fn(value_);
  return true;
}

void UiSlider::setMinValue(float v) {
  min_ = v;
  setValue(value_);
}

void UiSlider::setMaxValue(float v) {
  max_ = v;
  setValue(value_);
}

float UiSlider::normalizedValue() const {
  // An empty range would divide by zero. A backward one works: from 10 to 0, the value 7.5 gives
  // -2.5 / -10 = 0.25.
  if (max_ == min_) return 0.0f;
  return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

bool UiSlider::nudgeFocused(int dir) {
  if (!interactable) return false;
  float step = std::fabs(max_ - min_) / 10.0f;
  // A whole-number range of 0 to 3 gives a step of 0.3, which rounds to 0 and would never move; it
  // becomes 1.
  if (wholeNumbers) step = std::max(1.0f, std::round(step));
  // Right must move towards max, which is downwards in a backward range.
  if (max_ < min_) dir = -dir;
  if (setValue(value_ + static_cast<float>(dir) * step))
    if (auto* in = world().subsystem<InputSystem>()) in->record({InputEvent::Kind::Slider, path(), Vec2(value_, 0.0f)});
  return true;  // at an end the press still belongs to the slider
}

bool UiSlider::acceptsFinger(const Finger& f) const {
  // A read-only bar still keeps touches off what lies beneath it.
  return touchRect().contains(f.position);
}

void UiSlider::dragTo(float x) {
  // With the bar at x 100 and 200 wide, a finger at 150 gives 0.25, or 2.5 in a range of 0 to 10.
  // A bar without width counts as its left end.
  const float t = rect_.w > 0 ? std::clamp((x - rect_.x) / rect_.w, 0.0f, 1.0f) : 0.0f;
  if (setValue(min_ + t * (max_ - min_)))
    if (auto* in = world().subsystem<InputSystem>()) in->record({InputEvent::Kind::Slider, path(), Vec2(value_, 0.0f)});
}

void UiSlider::onFingerDown(const Finger& f) {
  if (!interactable) return;
  // A second finger takes the slider over; moves of the first are then ignored.
  finger_ = f.id;
  dragTo(f.position.x);
}

void UiSlider::onFingerMove(const Finger& f) {
  if (f.id == finger_) dragTo(f.position.x);
}

void UiSlider::onFingerUp(const Finger& f) {
  if (f.id != finger_) return;
  // A cancelled finger leaves the value where its last move put it.
  if (!f.cancelled) dragTo(f.position.x);
  finger_ = kNoFinger;
}

void UiSlider::draw(UiBackend& backend) {
  const float s = static_cast<float>(scale_);
  drawPicture(backend, backgroundSprite, rect_, backgroundColor, scale_);
  const ScreenRect area{rect_.x + fillInset.x * s, rect_.y + fillInset.y * s,
                        std::max(0.0f, rect_.w - 2 * fillInset.x * s), std::max(0.0f, rect_.h - 2 * fillInset.y * s)};
  const float fillW = std::round(area.w * normalizedValue());
  if (fillW > 0 && fillColor.a > 0) {
    if (fillSprite.empty()) {
      backend.fillRect(ScreenRect{area.x, area.y, fillW, area.h}, fillColor);
    } else {
      // The fill picture keeps its pixels: it is cut off on the right, never squeezed.
      const ScreenRect shown{area.x, area.y, fillW, area.h};
      backend.setClip(&shown);
      backend.drawSprite(fillSprite, area, fillColor, false, false);
      // The clip must be lifted again, or it would cut off the handle and whatever is drawn next.
      backend.setClip(nullptr);
    }
  }
  if (handleSize.x > 0 && handleSize.y > 0) {
    const float hw = handleSize.x * s, hh = handleSize.y * s;
    // Centred on the end of the fill across, but on the whole bar, not the inset area, from top to
    // bottom.
    drawPicture(backend, handleSprite,
                ScreenRect{std::round(area.x + fillW - hw / 2), std::round(rect_.y + (rect_.h - hh) / 2), hw, hh},
                handleColor, scale_);
  }
}

void UiSlider::registerClass(ComponentRegistry& r) {
  // The range and value are bound to the bare members, so loading them does not go through
  // setValue; awake() brings the value into range.
  r.add<UiSlider>("UiSlider")
      .base<UiWidget>()
      .field("onChange", &UiSlider::onChange)
      .field("interactable", &UiSlider::interactable)
      .field("wholeNumbers", &UiSlider::wholeNumbers)
      .field("minValue", &UiSlider::min_)
      .field("maxValue", &UiSlider::max_)
      .field("value", &UiSlider::value_)
      .field("backgroundColor", &UiSlider::backgroundColor)
      .field("fillColor", &UiSlider::fillColor)
      .field("handleColor", &UiSlider::handleColor)
      .field("backgroundSprite", &UiSlider::backgroundSprite)
      .field("fillSprite", &UiSlider::fillSprite)
      .field("handleSprite", &UiSlider::handleSprite)
      .field("handleSize", &UiSlider::handleSize)
      .field("fillInset", &UiSlider::fillInset);
}

}  // namespace qb
