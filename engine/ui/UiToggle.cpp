/*
 * Flips an on/off state from a tap, the confirm key or code, and draws it as a box with an
 * optional check mark. All three routes go through setIsOn, which does the reporting; taps and key
 * presses additionally record an input event under the widget's path.
 */
#include "engine/ui/UiToggle.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

namespace qb {

bool UiToggle::setIsOn(bool on) {
  if (on == on_) return false;
  // Stored before anything is called, so a callback that sets the same state again returns at once
  // instead of recursing.
  on_ = on;
  onChange.call(gameObject(), OpArg(on_ ? 1 : 0), "toggle " + path());
  // Iterates over a copy, so a listener may add another during the loop; the new one first runs on
  // the next change.
  for (auto& fn : std::vector<std::function<void(bool)>>(listeners_)) fn(on_);
  return true;
}

bool UiToggle::pressFocused() {
  if (!interactable) return false;
  setIsOn(!on_);
  if (auto* in = world().subsystem<InputSystem>())
    in->record({InputEvent::Kind::Toggle, path(), Vec2(on_ ? 1.0f : 0.0f, 0.0f)});
  return true;
}

void UiToggle::onFingerDown(const Finger&) { ++fingers_; }

void UiToggle::onFingerUp(const Finger& f) {
  // releaseFingers zeroes the count when the widget is disabled, so a lift arriving later must not
  // flip it.
  if (fingers_ == 0) return;
  --fingers_;
  // The finger is already counted out here, so a cancelled lift, or one outside the touch area,
  // ends the hold without a flip.
  if (f.cancelled || !interactable || !touchRect().contains(f.position)) return;
  setIsOn(!on_);
  if (auto* in = world().subsystem<InputSystem>())
    in->record({InputEvent::Kind::Toggle, path(), Vec2(on_ ? 1.0f : 0.0f, 0.0f)});
}

void UiToggle::draw(UiBackend& backend) {
  auto paint = [&](const SpriteRef& s, const ScreenRect& r, const Color& c) { drawPicture(backend, s, r, c, scale_); };
  paint(boxSprite, rect_, boxColor);
  if (on_) {
    // With checkInset 2 at scale 3 the mark sits 6 pixels in, leaving 36 of a 48-pixel box.
    const float in = checkInset * static_cast<float>(scale_);
    paint(checkSprite, ScreenRect{rect_.x + in, rect_.y + in, rect_.w - 2 * in, rect_.h - 2 * in}, checkColor);
  }
}

void UiToggle::registerClass(ComponentRegistry& r) {
  r.add<UiToggle>("UiToggle")
      .base<UiWidget>()
      .field("onChange", &UiToggle::onChange)
      .field("isOn", &UiToggle::on_)
      .field("interactable", &UiToggle::interactable)
      .field("boxColor", &UiToggle::boxColor)
      .field("checkColor", &UiToggle::checkColor)
      .field("boxSprite", &UiToggle::boxSprite)
      .field("checkSprite", &UiToggle::checkSprite)
      .field("checkInset", &UiToggle::checkInset);
}

}  // namespace qb
