#pragma once
// A hint that names the controls of the device the player used last: it keeps the text of the
// WorldText or UiText on its object in step with the keyboard, the pad or touch, switching the
// frame the player picks up another device.
//
//   { "type": "InputPrompt", "keyboard": "{pickup}: the way up", "pad": "{pickup}: the way up",
//     "touch": "tap the sign: the way up" }
//
// In the keyboard and pad texts "{name}" becomes the key or pad button bound to the action or
// game key of that name (bindings: "pickup" reads E on a keyboard and Y on a pad), so a player
// who rebinds a key reads the new one. In the touch text "{name}" is the on-screen control's own
// picture, drawn inline at the text's height (the font's icons: "{jump} jumps"). A device whose
// text is empty uses the keyboard's.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/input/InputSystem.h"

namespace qb {

class ComponentRegistry;
class GameObject;

class InputPrompt : public Component {
 public:
  std::string keyboard;
  std::string pad;
  std::string touch;
  /// Shown only while the player uses touch (the on-screen button's picture beside the text).
  Handle<GameObject> touchIcon;

  /// The text for a device, tokens filled from the bindings.
  std::string textFor(InputSystem::Device device) const;
  /// Writes the current device's text to the object's text now.
  void refresh();

  /// What a key or button is called on the prompt: the first keyboard key or pad button bound
  /// to the action or game key `name` ("E", "Space", "Y", "LB"); the name itself when unbound.
  static std::string controlName(const Bindings& b, const std::string& name, bool pad);
  /// A text with each "{name}" replaced by controlName.
  static std::string fillTokens(const std::string& text, const Bindings& b, bool pad);
  /// A touch text with each "{name}" replaced by the font's inline icon of that name (the name
  /// itself when the font has none).
  static std::string fillIcons(const std::string& text);

  void start() override { refresh(); }
  void update() override { refresh(); }

  static void registerClass(ComponentRegistry& r);

 private:
  std::string shown_;
  bool shownOnce_ = false;
};

}  // namespace qb
