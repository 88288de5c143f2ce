/*
 * Turns one input source per frame into a stick value. The finger handlers only store an id and
 * positions; uiFrame then picks the source, limits it to the unit circle as raw_, shapes that into
 * value_ and records raw_. Drawing uses raw_, while game code reads value_ through the accessors,
 * so a lifted finger shows in both only after the next uiFrame.
 */
#include "engine/ui/OnScreenJoystick.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace qb {
namespace {

Vec2 limitToCircle(Vec2 v) {
  const float len = glm::length(v);
  return len > 1.0f ? v / len : v;
}

}  // namespace

// The match is exact, including case. Anything else throws before `out` is written, so the mode
// keeps its previous value.
void FieldTraits<JoystickMode>::read(const nlohmann::json& j, JoystickMode& out, RefResolver&) {
  if (j.is_string() && j.get<std::string>() == "fixed") out = JoystickMode::Fixed;
  else if (j.is_string() && j.get<std::string>() == "floating") out = JoystickMode::Floating;
  else
    throw FieldError("expected \"fixed\" or \"floating\", got " +
                     (j.is_string() ? "\"" + j.get<std::string>() + "\"" : jsonKind(j)));
}

Vec2 OnScreenJoystick::shape(Vec2 raw, float deadZone, bool snapX, bool snapY) {
  Vec2 v = limitToCircle(raw);
  // The exact zero test matters when deadZone is 0: atan2 of (0, 0) is 0 degrees, and snapping
  // would turn a centred stick into full right.
  if (glm::length(v) < deadZone || (v.x == 0.0f && v.y == 0.0f)) return Vec2(0.0f);
  if (snapX || snapY) {
    // The nearest of the eight directions: sectors of 45 degrees centred on each.
    const float deg = rad2deg(std::atan2(v.y, v.x));
    // For (0.6, 0.3) the angle is about 26.6 degrees, 0.59 of a sector, which rounds to sector 1,
    // the up-right diagonal. With both axes snapped the result is (1, 1); with snapX alone it is
    // (1, 0.3).
    const int sector = static_cast<int>(std::lround(deg / 45.0f));
    const float a = deg2rad(static_cast<float>(sector) * 45.0f);
    const float dx = std::round(std::cos(a)), dy = std::round(std::sin(a));
    if (snapX) v.x = dx;
    if (snapY) v.y = dy;
  }
  return v;
}

float OnScreenJoystick::radiusPx() const {
  const float r = radius > 0.0f ? radius * static_cast<float>(scale_) : rect_.w / 2;
  // The floor of one pixel keeps fingerKnob from dividing by zero when the widget has no width.
  return std::max(1.0f, r);
}

Vec2 OnScreenJoystick::baseCentre() const {
  if (held() && mode == JoystickMode::Floating) return floatCentre_;
  return Vec2(rect_.x + rect_.w / 2, rect_.y + rect_.h / 2);
}

ScreenRect OnScreenJoystick::touchRect() const { return growRect(rect_, touchMargin * static_cast<float>(scale_)); }

Vec2 OnScreenJoystick::fingerKnob() const {
  const Vec2 d = (fingerPos_ - baseCentre()) / radiusPx();
  return limitToCircle(Vec2(d.x, -d.y));  // screen y runs down, the stick's up
}

void OnScreenJoystick::onFingerDown(const Finger& f) {
  finger_ = f.id;
  fingerPos_ = f.position;
  // Set in either mode, though baseCentre reads it only for a floating stick. There the finger
  // starts exactly on the centre, so the stick reads zero until it moves.
  floatCentre_ = f.position;
}

void OnScreenJoystick::onFingerMove(const Finger& f) {
  if (f.id == finger_) fingerPos_ = f.position;
}

void OnScreenJoystick::onFingerUp(const Finger& f) {
  if (f.id == finger_) finger_ = kNoFinger;
}

void OnScreenJoystick::releaseFingers() {
  finger_ = kNoFinger;
  // Clears the values at once instead of waiting for the next uiFrame, unlike an ordinary finger
  // lift.
  raw_ = value_ = Vec2(0.0f);
}

void OnScreenJoystick::uiFrame(UiSystem& ui) {
  InputSystem& in = ui.input();
  Vec2 raw(0.0f);
  // A playing script shuts out every other source, even when its stick is at zero, so a stray
  // touch cannot disturb it.
  if (in.playingScript()) {
    raw = in.deviceStick(stick);
  } else if (held()) {
    raw = fingerKnob();
  } else if (Vec2 pad = in.deviceStick(stick); pad != Vec2(0.0f)) {
    raw = pad;
  } else if (Vec2 ptr; in.mouseAiming(stick, &ptr) && (!in.mouseAimUsesFinger(stick) || ui.mouseFingerFree())) {
    // The joystick's own centre stays the origin when there is no aim object or it cannot be
    // mapped to the screen.
    Vec2 from = baseCentre();
    Vec2 px;
    if (GameObject* o = aimOrigin.get();
        o && ui.backend() && ui.backend()->worldToScreen(o->transform().position(), px))
      from = px;
    const Vec2 d(ptr.x - from.x, from.y - ptr.y);
    // Right on top of the origin the direction is meaningless: keep the last one.
    if (glm::length(d) >= 1.0f) lastAim_ = glm::normalize(d);
    raw = lastAim_;
  }
  raw_ = limitToCircle(raw);
  value_ = shape(raw_, deadZone, snapX, snapY);
  // The value is recorded before dead zone and snapping, because a script's value passes through
  // the same shaping above.
  in.record({InputEvent::Kind::Stick, stick, raw_});
}

void OnScreenJoystick::draw(UiBackend& backend) {
  const Vec2 c = baseCentre();
  const ScreenRect base{std::round(c.x - rect_.w / 2), std::round(c.y - rect_.h / 2), rect_.w, rect_.h};
  // Both sides must be positive for the given size to count; otherwise the knob is half the
  // widget.
  const Vec2 ks =
      knobSize.x > 0 && knobSize.y > 0 ? knobSize * static_cast<float>(scale_) : Vec2(rect_.w, rect_.h) / 2.0f;
  // Uses raw_, so the knob follows the finger even inside the dead zone. With centre (100, 200),
  // radius 40 and raw (0.5, 0.5) it lands at (120, 180), y being turned back to run down.
  const Vec2 kc = c + Vec2(raw_.x, -raw_.y) * radiusPx();
  const ScreenRect knob{std::round(kc.x - ks.x / 2), std::round(kc.y - ks.y / 2), std::round(ks.x), std::round(ks.y)};
  auto paint = [&](const SpriteRef& s, const ScreenRect& r, const Color& c) { drawPicture(backend, s, r, c, scale_); };
  paint(baseSprite, base, baseColor);
  paint(knobSprite, knob, knobColor);
}

void OnScreenJoystick::registerClass(ComponentRegistry& r) {
  r.add<OnScreenJoystick>("OnScreenJoystick")
      .base<UiWidget>()
      .field("stick", &OnScreenJoystick::stick)
      .field("mode", &OnScreenJoystick::mode)
      .field("radius", &OnScreenJoystick::radius)
      .field("deadZone", &OnScreenJoystick::deadZone)
      .field("snapX", &OnScreenJoystick::snapX)
      .field("snapY", &OnScreenJoystick::snapY)
      .field("touchMargin", &OnScreenJoystick::touchMargin)
      .field("baseSprite", &OnScreenJoystick::baseSprite)
      .field("knobSprite", &OnScreenJoystick::knobSprite)
      .field("baseColor", &OnScreenJoystick::baseColor)
      .field("knobColor", &OnScreenJoystick::knobColor)
      .field("knobSize", &OnScreenJoystick::knobSize)
      .field("aimOrigin", &OnScreenJoystick::aimOrigin)
      .field("hideWithoutTouch", &OnScreenJoystick::hideWithoutTouch);
}

}  // namespace qb
