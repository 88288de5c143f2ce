/*
 * Edits a working copy of the controls layout: Open loads it from the preferences, the buttons and
 * drags change only that copy, and Done writes it back. Touching a control picks it and starts a
 * drag; lifting the finger ends the drag but keeps the pick, so the size buttons still know their
 * target. Drawing and hit testing share controlRect, so a control is touched where it is seen.
 */
#include "game/hud/ControlsEditor.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiToggle.h"
#include "game/hud/HudLayout.h"
#include "game/settings/AudioManager.h"

namespace game {

namespace {
void click() {
  if (AudioManager* a = AudioManager::instance.get()) a->PlayID(-1);
}
// "MoveStick" reads "MOVE STICK".
std::string label(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // No space goes before the first letter; the casts matter because isupper and toupper are
    // undefined for negative char values.
    if (i > 0 && std::isupper(static_cast<unsigned char>(name[i]))) out += ' ';
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  }
  return out;
}
}  // namespace

void ControlsEditor::awake() {
  instance.set(this);
  layout_ = ControlsLayout::standardLayout();
}

bool ControlsEditor::isOpen() const {
  const qb::GameObject* s = screen.get();
  return s && s->activeInHierarchy();
}

void ControlsEditor::Open() {
  const qb::Prefs* prefs = world().prefs();
  layout_ = prefs ? ControlsLayout::load(*prefs) : ControlsLayout::standardLayout();
  picked_ = 0;
  finger_ = kNone;
  if (qb::GameObject* s = screen.get()) s->setActive(true);
  if (qb::UiToggle* t = leftHandedToggle.get()) t->setIsOn(layout_.leftHanded);
  showStatus();
  click();
}

void ControlsEditor::Done() {
  if (qb::Prefs* prefs = world().prefs()) ControlsLayout::save(*prefs, layout_);
  // This call is not handed the layout, so the save above has to come first.
  HudLayout::applyEverywhere(world());
  if (qb::GameObject* s = screen.get()) s->setActive(false);
  click();
}

void ControlsEditor::SetLeftHanded(bool on) {
  layout_.leftHanded = on;
  showStatus();
}

void ControlsEditor::Reset() {
  layout_ = ControlsLayout::standardLayout();
  if (qb::UiToggle* t = leftHandedToggle.get()) t->setIsOn(false);
  showStatus();
  click();
}

void ControlsEditor::resize(int by) {
  if (picked_ >= layout_.places.size()) return;
  int& s = layout_.places[picked_].scale;
  // Steps stop at the limits: at the maximum, another step up changes nothing.
  s = std::clamp(s + by, ControlsLayout::kMinScale, ControlsLayout::kMaxScale);
  showStatus();
}

void ControlsEditor::fade(int by) {
  layout_.opacity = std::clamp(layout_.opacity + by, ControlsLayout::kMinOpacity, ControlsLayout::kMaxOpacity);
  showStatus();
}

void ControlsEditor::showStatus() {
  qb::UiText* t = status.get();
  const auto& controls = ControlsLayout::standard();
  if (!t || picked_ >= controls.size()) return;
  t->setText(label(controls[picked_].name) + "  SIZE " + std::to_string(layout_.places[picked_].scale) + "%  OPACITY " +
             std::to_string(layout_.opacity) + "%");
}

qb::ScreenRect ControlsEditor::content() const {
  // The HUD's own frame: the editor's canvas has the HUD's reference size and margin.
  if (const qb::UiCanvas* c = canvas()) return c->contentRect();
  return rect();
}

qb::ScreenRect ControlsEditor::controlRect(size_t i) const {
  const auto& controls = ControlsLayout::standard();
  if (i >= controls.size()) return {};
  const qb::ScreenRect c = content();
  const float k = static_cast<float>(scale());
  const ControlsLayout::Place p = layout_.shown(i);
  // With k = 2, a control 32 wide at 150% is 32 * 1.5 * 2 = 96 screen pixels wide.
  const qb::Vec2 size = controls[i].size * (static_cast<float>(p.scale) / 100.0f) * k;
  // dx runs inward from the nearer side and dy up from the bottom. In a frame 640 wide starting at
  // 0, with k = 2, a right-hand dx of 40 puts the centre at 640 - 80 = 560.
  const float cx = p.right ? c.x + c.w - p.dx * k : c.x + p.dx * k;
  const float cy = c.y + c.h - p.dy * k;
  return qb::ScreenRect{std::round(cx - size.x / 2.0f), std::round(cy - size.y / 2.0f), std::round(size.x),
                        std::round(size.y)};
}

void ControlsEditor::onFingerDown(const qb::Finger& f) {
  if (!isOpen()) return;
  // The frontmost control under the finger: the last one drawn.
  for (size_t i = ControlsLayout::standard().size(); i-- > 0;) {
    // The touch area is a little larger than the picture, by an amount that scales with the
    // screen, to make small controls easier to hit.
    if (!qb::growRect(controlRect(i), 4.0f * static_cast<float>(scale())).contains(f.position)) continue;
    const qb::ScreenRect r = controlRect(i);
    picked_ = i;
    finger_ = f.id;
    // Remembers how far from the centre the finger landed, so the control does not jump under it
    // on the first move.
    grab_ = f.position - qb::Vec2(r.x + r.w / 2.0f, r.y + r.h / 2.0f);
    showStatus();
    return;
  }
}

void ControlsEditor::onFingerMove(const qb::Finger& f) {
  // Only the finger that last landed on a control drags it; others are ignored.
  if (f.id != finger_ || picked_ >= layout_.places.size()) return;
  const qb::ScreenRect c = content();
  const float k = static_cast<float>(scale());
  const ControlsLayout::Place now = layout_.shown(picked_);
  // Dividing by 200 takes the percentage and the half in one step: 32 wide at 150% gives 24.
  const qb::Vec2 half = ControlsLayout::standard()[picked_].size * (static_cast<float>(now.scale) / 200.0f);
  // The centre in virtual pixels of the HUD's frame, kept whole inside it.
  const qb::Vec2 at = f.position - grab_;
  const float w = c.w / k, h = c.h / k;
  // The inner max keeps the upper bound from dropping below the lower one when the control is
  // wider than the frame, which std::clamp does not allow.
  const float x = std::clamp((at.x - c.x) / k, half.x, std::max(half.x, w - half.x));
  const float y = std::clamp((at.y - c.y) / k, half.y, std::max(half.y, h - half.y));
  ControlsLayout::Place p = now;
  // The control is anchored to the side its centre is nearer to, so it keeps that distance in a
  // frame of another width. With w = 320, x = 300 stores right with dx 20, and x = 100 stores left
  // with dx 100.
  p.right = x > w / 2.0f;
  p.dx = std::round(p.right ? w - x : x);
  p.dy = std::round(h - y);
  layout_.setShown(picked_, p);
}

void ControlsEditor::onFingerUp(const qb::Finger& f) {
  if (f.id == finger_) finger_ = kNone;
}

void ControlsEditor::draw(qb::UiBackend& backend) {
  if (!isOpen()) return;
  backend.fillRect(rect(), qb::Color(0.04f, 0.03f, 0.08f, 0.75f));
  const auto& controls = ControlsLayout::standard();
  const float op = static_cast<float>(layout_.opacity) / 100.0f;
  for (size_t i = 0; i < controls.size(); ++i) {
    const qb::ScreenRect r = controlRect(i);
    // Faint controls are raised to 0.6 before the opacity is applied, so they can still be found
    // while editing: alpha 0.3 at 50% opacity draws at 0.6 * 0.5 = 0.3.
    qb::drawPicture(backend, controls[i].sprite, r, qb::Color(1.0f, 1.0f, 1.0f, std::max(controls[i].alpha, 0.6f) * op),
                    scale());
    if (i == picked_) {
      const float t = static_cast<float>(scale());
      // The frame lies just outside the picture; the top and bottom strips are longer by one
      // thickness at each end to fill the corners.
      backend.fillRect({r.x - t, r.y - t, r.w + 2 * t, t}, pickColor);
      backend.fillRect({r.x - t, r.y + r.h, r.w + 2 * t, t}, pickColor);
      backend.fillRect({r.x - t, r.y, t, r.h}, pickColor);
      backend.fillRect({r.x + r.w, r.y, t, r.h}, pickColor);
    }
  }
}

void ControlsEditor::registerClass(qb::ComponentRegistry& r) {
  r.add<ControlsEditor>("ControlsEditor")
      .base<qb::UiWidget>()
      .field("screen", &ControlsEditor::screen)
      .field("status", &ControlsEditor::status)
      .field("leftHandedToggle", &ControlsEditor::leftHandedToggle)
      .field("sizeStep", &ControlsEditor::sizeStep)
      .field("opacityStep", &ControlsEditor::opacityStep)
      .field("pickColor", &ControlsEditor::pickColor)
      .op("Open", &ControlsEditor::Open)
      .op("Done", &ControlsEditor::Done)
      .op("SizeUp", &ControlsEditor::SizeUp)
      .op("SizeDown", &ControlsEditor::SizeDown)
      .op("OpacityUp", &ControlsEditor::OpacityUp)
      .op("OpacityDown", &ControlsEditor::OpacityDown)
      .op("SetLeftHanded", &ControlsEditor::SetLeftHanded)
      .op("Reset", &ControlsEditor::Reset);
}

}  // namespace game
