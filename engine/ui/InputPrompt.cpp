/*
 * Picks the hint for the device used last, replaces its "{name}" tokens and writes the result to
 * the text components on the same object. Both start and update call refresh, which asks the
 * InputSystem for the device, lets textFor choose and fill a template, and touches the components
 * only when the finished string differs from the one kept from last time. Keyboard and pad
 * templates are filled from the bindings, touch templates from the font's icons, and both go
 * through one token scanner.
 */
#include "engine/ui/InputPrompt.h"

#include <SDL.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Font.h"
#include "engine/render/WorldText.h"
#include "engine/ui/UiText.h"

namespace qb {

namespace {

std::string padButtonName(int b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return "A";
    case SDL_CONTROLLER_BUTTON_B: return "B";
    case SDL_CONTROLLER_BUTTON_X: return "X";
    case SDL_CONTROLLER_BUTTON_Y: return "Y";
    case SDL_CONTROLLER_BUTTON_BACK: return "SELECT";
    case SDL_CONTROLLER_BUTTON_START: return "START";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "L3";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "R3";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "LB";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "RB";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "D-PAD UP";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "D-PAD DOWN";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "D-PAD LEFT";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "D-PAD RIGHT";
    case kPadLeftTrigger: return "LT";
    case kPadRightTrigger: return "RT";
    default: return "?";
  }
}

}  // namespace

// Actions are searched before game keys, so an action wins when both have the name. Only the first
// source of the requested kind is read; a control bound solely on the other kind of device falls
// through to its plain name.
std::string InputPrompt::controlName(const Bindings& b, const std::string& name, bool pad) {
  const Bindings::Sources* src = nullptr;
  if (auto a = b.actions.find(name); a != b.actions.end()) src = &a->second;
  else if (auto k = b.keys.find(Bindings::keyName(name)); k != b.keys.end()) src = &k->second;
  if (src) {
    if (pad && !src->padButtons.empty()) return padButtonName(src->padButtons.front());
    if (!pad && !src->scancodes.empty()) {
      const char* n = SDL_GetScancodeName(static_cast<SDL_Scancode>(src->scancodes.front()));
      // SDL gives an empty string for a scancode it has no name for; the prompt then shows the
      // control's own name instead of a blank.
      if (n && *n) return n;
    }
  }
  return name;
}

std::string InputPrompt::textFor(InputSystem::Device device) const {
  const bool isPad = device == InputSystem::Device::Pad;
  // An empty touch text falls through to the keyboard template with isPad false, so its tokens
  // read as keys.
  if (device == InputSystem::Device::Touch && !touch.empty()) return fillIcons(touch);
  const InputSystem* in = world().subsystem<InputSystem>();
  return fillTokens(isPad && !pad.empty() ? pad : keyboard, in ? in->bindings() : Bindings::defaults(), isPad);
}

namespace {

// Each "{name}" of a text replaced by what `fill` makes of the name.
template <typename Fill>
std::string replaceTokens(const std::string& tmpl, Fill&& fill) {
  std::string out;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    // A "{" with no "}" after it is copied as it stands. In "{jump} up", i is 0 and close is 5, so
    // fill gets "jump" and the scan goes on at the space.
    const size_t close = tmpl[i] == '{' ? tmpl.find('}', i) : std::string::npos;
    if (close == std::string::npos) {
      out += tmpl[i];
      continue;
    }
    out += fill(tmpl.substr(i + 1, close - i - 1));
    i = close;
  }
  return out;
}

}  // namespace

std::string InputPrompt::fillTokens(const std::string& tmpl, const Bindings& b, bool isPad) {
  return replaceTokens(tmpl, [&](const std::string& name) { return controlName(b, name, isPad); });
}

std::string InputPrompt::fillIcons(const std::string& tmpl) {
  const Font& font = Font::game();
  return replaceTokens(tmpl, [&](const std::string& name) { return font.icon(name) ? Font::iconText(name) : name; });
}

void InputPrompt::refresh() {
  const InputSystem* in = world().subsystem<InputSystem>();
  const InputSystem::Device d = in ? in->lastDevice() : InputSystem::Device::Touch;
  if (GameObject* icon = touchIcon.get()) icon->setActive(d == InputSystem::Device::Touch);
  std::string t = textFor(d);
  // Comparing the filled string, not the device, lets a rebound key through as well. The flag is
  // needed for the first write: an empty text would equal the initial shown_ and leave the
  // component's old text in place.
  if (shownOnce_ && t == shown_) return;
  shown_ = t;
  shownOnce_ = true;
  if (auto* w = gameObject().getComponent<WorldText>()) w->setText(t);
  if (auto* u = gameObject().getComponent<UiText>()) u->setText(t);
}

void InputPrompt::registerClass(ComponentRegistry& r) {
  r.add<InputPrompt>("InputPrompt")
      .field("keyboard", &InputPrompt::keyboard)
      .field("pad", &InputPrompt::pad)
      .field("touch", &InputPrompt::touch)
      .field("touchIcon", &InputPrompt::touchIcon);
}

}  // namespace qb
