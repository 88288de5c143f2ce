#pragma once
// An on/off box. A tap (finger down and up on it) flips it; so does setIsOn from code, and both
// report the change the same way, once per change (the operations in onChange get 1 or 0, then
// the code listeners run). Setting the state it already has reports nothing.
#include <functional>
#include <vector>

#include "engine/render/SpriteRef.h"
#include "engine/ui/UiOpCall.h"
#include "engine/ui/UiWidget.h"

namespace qb {

class UiToggle : public UiWidget {
 public:
  /// Called with 1 (on) or 0 (off) on every change.
  UiOpCalls onChange;
  bool interactable = true;
  Color boxColor{0.15f, 0.15f, 0.2f, 1.0f};
  Color checkColor{0.95f, 0.85f, 0.3f, 1.0f};
  SpriteRef boxSprite;
  SpriteRef checkSprite;
  /// Gap between the box's edge and the check mark, virtual pixels.
  float checkInset = 2.0f;

  bool isOn() const { return on_; }
  /// Sets the state; reports the change like a player's. True when it changed.
  bool setIsOn(bool on);
  /// Code to run on every change, with the new state.
  void addListener(std::function<void(bool)> fn) { listeners_.push_back(std::move(fn)); }

  bool takesFocus() const override { return focusable && interactable; }
  bool pressFocused() override;
  bool acceptsFinger(const Finger& f) const override { return touchRect().contains(f.position); }
  void onFingerDown(const Finger& f) override;
  void onFingerUp(const Finger& f) override;
  void releaseFingers() override { fingers_ = 0; }
  Vec2 naturalSize(UiBackend*) const override { return spriteSize(boxSprite); }
  void draw(UiBackend& backend) override;

  static void registerClass(ComponentRegistry& r);

 private:
  bool on_ = false;
  int fingers_ = 0;
  std::vector<std::function<void(bool)>> listeners_;
};

}  // namespace qb
