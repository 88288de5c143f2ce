#pragma once
// An on-screen joystick (movement or aim). It reports a horizontal and a vertical value, each
// -1 to 1 (right and up positive), from, in this order: a script playing (its "stick" events),
// the finger holding it, the pad stick bound to it, or the mouse aiming toward the pointer.
//
// Each finger is tracked by id and keeps the joystick until it lifts, wherever it wanders, so one
// thumb moves while the other aims. The touch area is the drawn base plus `touchMargin`; a
// "floating" joystick moves its base to where the finger lands and back when it lifts.
//
// Shaping, in this order: the knob position is limited to the unit circle; a position shorter
// than `deadZone` reads (0, 0) (longer ones keep their value, so 0.35 on the stick means 0.35);
// `snapX` / `snapY` turn that axis into -1, 0 or 1 by the nearest of the eight directions (45
// degree sectors). A released joystick reads exactly (0, 0).
//
// Mouse aiming (bindings "sticks"): while the aim mouse button is held the value points from
// `aimOrigin` (or, without one, from the joystick) toward the pointer at full length; letting go
// reads (0, 0), like lifting a thumb.
#include <cstdint>
#include <string>

#include "engine/core/Handle.h"
#include "engine/render/SpriteRef.h"
#include "engine/ui/UiWidget.h"

namespace qb {

enum class JoystickMode { Fixed = 0, Floating = 1 };

template <>
struct FieldTraits<JoystickMode> {
  static std::string name() { return "joystick mode"; }
  /// "fixed" or "floating".
  static void read(const nlohmann::json& j, JoystickMode& out, RefResolver&);
};

class OnScreenJoystick : public UiWidget {
 public:
  /// Which stick this is: the name pads, scripts and recordings use ("move", "aim").
  std::string stick = "move";
  JoystickMode mode = JoystickMode::Fixed;
  /// How far the knob travels from the centre, virtual pixels; 0 is half the widget's width.
  float radius = 0.0f;
  /// Knob positions shorter than this (0 to 1) read (0, 0).
  float deadZone = 0.1f;
  /// Snap the horizontal / vertical value to -1, 0 or 1.
  bool snapX = false;
  bool snapY = false;
  /// Extra touch area on every side, virtual pixels.
  float touchMargin = 24.0f;
  SpriteRef baseSprite;
  SpriteRef knobSprite;
  Color baseColor{1.0f, 1.0f, 1.0f, 0.35f};
  Color knobColor{1.0f, 1.0f, 1.0f, 0.8f};
  /// Knob size, virtual pixels; 0 is half the widget.
  Vec2 knobSize{0.0f};
  /// The object the mouse aims from (the weapon pivot); empty aims from the joystick itself.
  Handle<GameObject> aimOrigin;
  /// Hidden while a keyboard or pad is in use.
  bool hideWithoutTouch = true;

  /// Horizontal value, -1 (left) to 1 (right).
  float horizontal() const { return value_.x; }
  /// Vertical value, -1 (down) to 1 (up).
  float vertical() const { return value_.y; }
  Vec2 value() const { return value_; }
  /// The knob position before dead zone and snapping.
  Vec2 raw() const { return raw_; }
  /// A finger is holding it.
  bool held() const { return finger_ != kNoFinger; }
  /// Centre of the base now, screen pixels.
  Vec2 baseCentre() const;

  /// Dead zone and snapping applied to a knob position (limited to the unit circle first).
  static Vec2 shape(Vec2 raw, float deadZone, bool snapX, bool snapY);

  ScreenRect touchRect() const override;
  bool acceptsFinger(const Finger& f) const override { return !held() && touchRect().contains(f.position); }
  void onFingerDown(const Finger& f) override;
  void onFingerMove(const Finger& f) override;
  void onFingerUp(const Finger& f) override;
  void releaseFingers() override;
  void uiFrame(UiSystem& ui) override;
  bool hiddenNow(const InputSystem& in) const override { return hideWithoutTouch && !in.touchControlsVisible(); }
  Vec2 naturalSize(UiBackend*) const override { return spriteSize(baseSprite); }
  void draw(UiBackend& backend) override;

  static void registerClass(ComponentRegistry& r);

 private:
  static constexpr std::int64_t kNoFinger = INT64_MIN;
  float radiusPx() const;
  Vec2 fingerKnob() const;
  std::int64_t finger_ = kNoFinger;
  Vec2 fingerPos_{0.0f};
  Vec2 floatCentre_{0.0f};
  Vec2 raw_{0.0f};
  Vec2 value_{0.0f};
  Vec2 lastAim_{1.0f, 0.0f};
};

}  // namespace qb
