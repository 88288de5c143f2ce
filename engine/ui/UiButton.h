#pragma once
// A UI button: a finger that goes down on it and lifts on it clicks it, which calls its
// operations (onClick) and its code listeners. A bound action (bindings "actions", e.g. "slot3")
// clicks it from a key or a pad button. Clicking from code (click()) does the same as a player.
#include <functional>
#include <string>
#include <vector>

#include "engine/render/SpriteRef.h"
#include "engine/ui/UiOpCall.h"
#include "engine/ui/UiWidget.h"

namespace qb {

class UiButton : public UiWidget {
 public:
  /// Called on every click.
  UiOpCalls onClick;
  /// Name of an input action that clicks it ("" for none).
  std::string action;
  /// A button that is not interactable takes touches but does nothing.
  bool interactable = true;
  /// Face picture (9-slice frames keep their corners); empty fills with the colour.
  SpriteRef sprite;
  /// Picture while a finger holds it; empty tints `sprite` by `pressedColor` instead.
  SpriteRef pressedSprite;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  /// Multiplies the colour while a finger holds it (when there is no pressedSprite).
  Color pressedColor{0.75f, 0.75f, 0.75f, 1.0f};
  /// Colour while not interactable.
  Color disabledColor{0.5f, 0.5f, 0.5f, 0.6f};
  /// The menu's way back: Escape or the pad's B presses it while its menu has the focus. A
  /// menu whose buttons leave it unset takes a button named Back, Close or Resume.
  bool cancel = false;

  /// Clicks the button as a player would; false when it is not interactable or not active.
  bool click();
  /// Code to run on every click, after the operations.
  void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  /// A finger is holding it.
  bool pressed() const { return fingers_ > 0; }

  bool takesFocus() const override { return focusable && interactable; }
  bool pressFocused() override;
  bool acceptsFinger(const Finger& f) const override { return touchRect().contains(f.position); }
  void onFingerDown(const Finger& f) override;
  void onFingerUp(const Finger& f) override;
  void releaseFingers() override { fingers_ = 0; }
  Vec2 naturalSize(UiBackend*) const override { return spriteSize(sprite); }
  void draw(UiBackend& backend) override;

  static void registerClass(ComponentRegistry& r);

 private:
  int fingers_ = 0;
  std::vector<std::function<void()>> listeners_;
};

}  // namespace qb
