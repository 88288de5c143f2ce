#pragma once
// Base of the UI widgets: a component on an object under a UiCanvas, placed from data by an
// anchor in its parent's rectangle, an offset and a size in virtual pixels (the canvas scales
// virtual pixels to the screen by a whole number, so pixel art stays crisp).
//
//   { "type": "UiImage", "anchor": "bottomRight", "offset": [-8, -8], "size": [24, 24], ... }
//
// The parent is the nearest widget up the object tree, or the canvas's safe area. The offset is
// measured from the anchor point, x right and y down; the widget's own pivot (by default the
// same point of the widget as the anchor is of the parent) sits there. An object's rectangle
// comes from its first widget; further widgets on the same object share it. The object's local
// position (x right, y up, virtual pixels; normally 0) slides the widget from there, so a
// sequence can slide a message box into view.
// A plain UiWidget draws nothing: an invisible box to group and place other widgets.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UiTypes.h"

namespace qb {

class ComponentRegistry;
class UiCanvas;
class UiSystem;

class UiWidget : public Component {
 public:
  UiWidget();
  ~UiWidget() override;

  /// Where the widget hangs in its parent's rectangle.
  UiAnchor anchor;
  /// From the anchor point to the widget's pivot, virtual pixels (x right, y down). With a
  /// "stretch" anchor: the shift of the whole rectangle.
  Vec2 offset{0.0f};
  /// Width and height, virtual pixels; 0 takes the widget's natural size (a sprite's pixels, a
  /// text's extent). With a "stretch" anchor: added to the parent's size (negative insets).
  Vec2 size{0.0f};
  /// Point of the widget placed at the anchor, fractions of its size; negative: the anchor's.
  Vec2 pivot{-1.0f, -1.0f};
  /// A widget straight under the canvas measures from the whole screen, not the safe area
  /// (full-screen backdrops).
  bool ignoreSafeArea = false;
  /// Touches on the widget stop here (they reach neither widgets below nor the world).
  bool blockTouches = false;
  /// Keys and pad buttons may move the menu focus to it (buttons, toggles and sliders only).
  bool focusable = true;

  /// The rectangle from the last layout, screen pixels.
  const ScreenRect& rect() const { return rect_; }
  /// The area that takes fingers, screen pixels (on-screen controls take more than they draw).
  virtual ScreenRect touchRect() const { return rect_; }
  /// Screen pixels per virtual pixel (the canvas's whole-number scale; 1 before any layout).
  int scale() const { return scale_; }
  /// The canvas it was last laid out under, or nullptr.
  UiCanvas* canvas() const { return canvas_; }
  /// "Root/Child/Widget": how recordings and scripts name it.
  std::string path() const;

  // ---- used by UiSystem ----
  /// Size when `size` is 0, virtual pixels.
  virtual Vec2 naturalSize(UiBackend* backend) const;
  /// Places the widget in its parent's rectangle (screen pixels) at a scale.
  void layout(const ScreenRect& parent, int scale, UiCanvas* canvas, UiBackend* backend);
  /// Takes the rectangle of another widget on the same object.
  void shareLayout(const UiWidget& first) {
    rect_ = first.rect_;
    scale_ = first.scale_;
    canvas_ = first.canvas_;
  }
  /// Draws the widget at its rectangle.
  virtual void draw(UiBackend& /*backend*/) {}
  /// Whether a finger going down at `p` is taken by this widget.
  virtual bool acceptsFinger(const Finger& f) const { return blockTouches && touchRect().contains(f.position); }
  virtual void onFingerDown(const Finger&) {}
  virtual void onFingerMove(const Finger&) {}
  /// The finger lifted (or was cancelled: `f.cancelled`, which must not click).
  virtual void onFingerUp(const Finger&) {}
  /// Lets go of every finger (the widget was hidden or removed while held).
  virtual void releaseFingers() {}
  /// Once a frame after the fingers were routed (joysticks read their sources here).
  virtual void uiFrame(UiSystem&) {}
  /// Hidden for now without being inactive (on-screen controls while a keyboard or pad is used).
  virtual bool hiddenNow(const InputSystem&) const { return false; }

  // ---- the menu focus (keys and pads) ----
  /// Whether the menu focus can rest on it now (controls that do something when pressed).
  virtual bool takesFocus() const { return false; }
  /// The confirm key pressed while it has the focus; true when it did something.
  virtual bool pressFocused() { return false; }
  /// Left (-1) or right (+1) pressed while it has the focus; false when the widget does not
  /// use them (the focus then moves instead).
  virtual bool nudgeFocused(int /*dir*/) { return false; }

  void onDisable() override { releaseFingers(); }

  static void registerClass(ComponentRegistry& r);

 protected:
  ScreenRect rect_;
  int scale_ = 1;
  UiCanvas* canvas_ = nullptr;
};

}  // namespace qb
