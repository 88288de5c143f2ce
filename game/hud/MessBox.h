#pragma once
// The HUD's message box: a line of text that slides into view for a few seconds. The slide is
// the box's animation (assets/anim/message_box.json), driven by its "show" parameter; the clip
// events call `slide` with how far the box is in view.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace qb {
class ComponentRegistry;
class Animator;
class UiText;
}  // namespace qb

namespace game {

class MessBox : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The live message box, set when it is created.
  static inline qb::SingleInstance<MessBox> Instance;

  /// The box's animation, found on its object at creation.
  qb::Handle<qb::Animator> me;
  /// The line shown (scene data).
  qb::Handle<qb::UiText> text;
  /// Where the box rests out of view, relative to its laid-out place (virtual pixels, x right,
  /// y up).
  qb::Vec2 hiddenOffset{0.0f, 40.0f};

  /// Shows `newText` at once and hides the box `time` seconds later. An earlier call's hide is
  /// not cancelled, so it may close the box before this message's time is up.
  void ShowTextBox(const std::string& newText, float time);
  /// Hides the box (delayed call).
  void turnOffShow();
  /// Places the box `shown` of the way (0 out of view, 1 in place) from hiddenOffset to its
  /// laid-out place (clip events of the slide).
  void slide(float shown);

  void awake() override;
};

}  // namespace game
