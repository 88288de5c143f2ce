#pragma once
// An on-screen game button (jump, power, pick-up, melee): a finger going down on it presses it
// at once, calling its operations exactly once per press, while other fingers keep working the
// joysticks. It takes touches in a margin around what it draws, so a thumb need not be exact.
// A bound action (bindings "actions": "pickup", "melee", ...) presses it from a key, a mouse
// button or a pad button. Like the joysticks it is not drawn, and takes no touches, while the
// player uses a keyboard or a pad; a touch brings it back. It still answers its action then.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/SpriteRef.h"
#include "engine/ui/UiOpCall.h"
#include "engine/ui/UiWidget.h"

namespace qb {

class OnScreenButton : public UiWidget {
 public:
  /// Called on every press.
  UiOpCalls onPress;
  /// Name of an input action that presses it ("" for none).
  std::string action;
  /// Extra touch area on every side, virtual pixels.
  float touchMargin = 8.0f;
  SpriteRef sprite;
  /// Picture while held ("hud/hud_button_jump:1"); empty tints `sprite` by `pressedColor`.
  SpriteRef pressedSprite;
  Color color{1.0f, 1.0f, 1.0f, 0.8f};
  /// Multiplies the colour while held (when there is no pressedSprite).
  Color pressedColor{0.7f, 0.7f, 0.7f, 1.0f};
  /// Hidden while a keyboard or pad is in use.
  bool hideWithoutTouch = true;

  /// Presses it: its operations once, then the code listeners. False when not active.
  bool press();
  /// Code to run on every press, after the operations.
  void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  /// A finger is holding it.
  bool held() const { return !fingers_.empty(); }

  ScreenRect touchRect() const override;
  bool acceptsFinger(const Finger& f) const override { return touchRect().contains(f.position); }
  void onFingerDown(const Finger& f) override;
  void onFingerUp(const Finger& f) override;
  void releaseFingers() override { fingers_.clear(); }
  bool hiddenNow(const InputSystem& in) const override { return hideWithoutTouch && !in.touchControlsVisible(); }
  Vec2 naturalSize(UiBackend*) const override { return spriteSize(sprite); }
  void draw(UiBackend& backend) override;

  static void registerClass(ComponentRegistry& r);

 private:
  std::vector<std::int64_t> fingers_;
  std::vector<std::function<void()>> listeners_;
};

}  // namespace qb
