/*
 * Runs a button that fires when a finger lifts inside it. Fingers and pressFocused both go through
 * click, which checks the state and calls the operations, then the listeners; those two callers
 * record the press, while a direct click does not.
 */
#include "engine/ui/UiButton.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

namespace qb {

bool UiButton::click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  onClick.call(gameObject(), OpArg{}, "button " + path());
  // The copy keeps the loop valid if a listener adds another.
  for (auto& fn : std::vector<std::function<void()>>(listeners_)) fn();
  return true;
}

bool UiButton::pressFocused() {
  if (!click()) return false;
  if (auto* in = world().subsystem<InputSystem>()) in->record({InputEvent::Kind::Button, path(), {}});
  return true;
}

void UiButton::onFingerDown(const Finger&) { ++fingers_; }

void UiButton::onFingerUp(const Finger& f) {
  // The count drops before the early return, so a finger that is cancelled or slides off still
  // releases the button. The guard keeps a lift without a counted touch from going below zero.
  if (fingers_ > 0) --fingers_;
  if (f.cancelled || !touchRect().contains(f.position)) return;
  if (click())
    if (auto* in = world().subsystem<InputSystem>()) in->record({InputEvent::Kind::Button, path(), {}});
}

void UiButton::draw(UiBackend& backend) {
  const bool down = pressed() && interactable;
  const bool ownPicture = down && !pressedSprite.empty();
  // The disabled colour comes first; the pressed tint applies only when there is no pressed
  // picture.
  const Color c = !interactable ? disabledColor : down && !ownPicture ? color * pressedColor : color;
  drawPicture(backend, ownPicture ? pressedSprite : sprite, rect_, c, scale_);
}

void UiButton::registerClass(ComponentRegistry& r) {
  r.add<UiButton>("UiButton")
      .base<UiWidget>()
      .field("onClick", &UiButton::onClick)
      .field("action", &UiButton::action)
      .field("interactable", &UiButton::interactable)
      .field("sprite", &UiButton::sprite)
      .field("pressedSprite", &UiButton::pressedSprite)
      .field("color", &UiButton::color)
      .field("pressedColor", &UiButton::pressedColor)
      .field("disabledColor", &UiButton::disabledColor)
      .field("cancel", &UiButton::cancel);
}

}  // namespace qb
