/*
 * Runs a button that fires when a finger lands, not when it lifts. The ids of the fingers on it
 * are kept in a list that decides only how it looks, so a second finger presses again while the
 * first still holds.
 */
#include "engine/ui/OnScreenButton.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

namespace qb {

bool OnScreenButton::press() {
  if (!isActiveAndEnabled()) return false;
  onPress.call(gameObject(), OpArg{}, "on-screen button " + path());
  // Runs over a copy, so a listener may add another one without invalidating the loop; the new one
  // is first called on the next press.
  for (auto& fn : std::vector<std::function<void()>>(listeners_)) fn();
  return true;
}

ScreenRect OnScreenButton::touchRect() const { return growRect(rect_, touchMargin * static_cast<float>(scale_)); }

void OnScreenButton::onFingerDown(const Finger& f) {
  fingers_.push_back(f.id);
  // Only a press that took effect is recorded. Calling press directly records nothing.
  if (press())
    if (auto* in = world().subsystem<InputSystem>()) in->record({InputEvent::Kind::Button, path(), {}});
}

void OnScreenButton::onFingerUp(const Finger& f) {
  fingers_.erase(std::remove(fingers_.begin(), fingers_.end(), f.id), fingers_.end());
}

void OnScreenButton::draw(UiBackend& backend) {
  // A held button shows its own picture in the normal colour, or the usual sprite tinted, not
  // both.
  const bool ownPicture = held() && !pressedSprite.empty();
  drawPicture(backend, ownPicture ? pressedSprite : sprite, rect_, held() && !ownPicture ? color * pressedColor : color,
              scale_);
}

void OnScreenButton::registerClass(ComponentRegistry& r) {
  r.add<OnScreenButton>("OnScreenButton")
      .base<UiWidget>()
      .field("onPress", &OnScreenButton::onPress)
      .field("action", &OnScreenButton::action)
      .field("touchMargin", &OnScreenButton::touchMargin)
      .field("sprite", &OnScreenButton::sprite)
      .field("pressedSprite", &OnScreenButton::pressedSprite)
      .field("color", &OnScreenButton::color)
      .field("pressedColor", &OnScreenButton::pressedColor)
      .field("hideWithoutTouch", &OnScreenButton::hideWithoutTouch);
}

}  // namespace qb
