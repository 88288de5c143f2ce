#pragma once
// A horizontal slider from `minValue` (left) to `maxValue` (right). A finger dragging it sets the
// value; so does setValue from code, and both report a change the same way, once per change
// (the operations in onChange get the new value as a float, then the code listeners run).
// Setting the value it already has reports nothing.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/SpriteRef.h"
#include "engine/ui/UiOpCall.h"
#include "engine/ui/UiWidget.h"

namespace qb {

class UiSlider : public UiWidget {
 public:
  /// Called with the new value on every change.
  UiOpCalls onChange;
  /// A slider that is not interactable ignores fingers (a health bar).
  bool interactable = true;
  /// Values snap to whole numbers.
  bool wholeNumbers = false;
  Color backgroundColor{0.15f, 0.15f, 0.2f, 1.0f};
  Color fillColor{0.8f, 0.2f, 0.2f, 1.0f};
  Color handleColor{1.0f, 1.0f, 1.0f, 1.0f};
  SpriteRef backgroundSprite;
  SpriteRef fillSprite;
  SpriteRef handleSprite;
  /// Size of the handle, virtual pixels; 0 draws none.
  Vec2 handleSize{0.0f};
  /// The fill runs inside the bar, this far from its left and right and its top and bottom
  /// edges, virtual pixels (a health frame around its fill). A fill picture is cut off at the
  /// value, not squeezed.
  Vec2 fillInset{0.0f};

  float value() const { return value_; }
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  /// Sets the value (clamped, snapped); reports the change like a player's. True when it changed.
  bool setValue(float v);
  /// Changes the range; a value outside it is moved in and that change is reported.
  void setMinValue(float v);
  void setMaxValue(float v);
  /// Where the value sits in the range, 0 to 1.
  float normalizedValue() const;
  /// Code to run on every change, with the new value.
  void addListener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }

  void awake() override;
  bool takesFocus() const override { return focusable && interactable; }
  /// Left and right step the value by a tenth of the range (a whole number at least).
  bool nudgeFocused(int dir) override;
  bool acceptsFinger(const Finger& f) const override;
  void onFingerDown(const Finger& f) override;
  void onFingerMove(const Finger& f) override;
  void onFingerUp(const Finger& f) override;
  void releaseFingers() override { finger_ = kNoFinger; }
  Vec2 naturalSize(UiBackend*) const override { return spriteSize(backgroundSprite); }
  void draw(UiBackend& backend) override;

  static void registerClass(ComponentRegistry& r);

 private:
  static constexpr std::int64_t kNoFinger = INT64_MIN;
  void dragTo(float x);
  float clampValue(float v) const;
  float value_ = 0.0f;
  float min_ = 0.0f;
  float max_ = 1.0f;
  std::int64_t finger_ = kNoFinger;
  std::vector<std::function<void(float)>> listeners_;
};

}  // namespace qb
