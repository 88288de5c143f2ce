#pragma once
// The controls layout editor, opened from the settings screen: the on-screen controls drawn
// where they sit, each dragged with a finger (or the mouse) to a new place; the buttons beside
// make the one picked last larger or smaller (75 to 150 %), all of them more or less opaque,
// swap left and right for left-handed play, or go back to the standard layout. Done stores the
// layout and every HUD takes it at once. A widget over the whole screen: it takes every touch
// not meant for its own buttons.
#include <cstdint>

#include "engine/core/Handle.h"
#include "engine/core/World.h"
#include "engine/ui/UiWidget.h"
#include "game/hud/ControlsLayout.h"

namespace qb {
class ComponentRegistry;
class GameObject;
class UiText;
class UiToggle;
}  // namespace qb

namespace game {

class ControlsEditor : public qb::UiWidget {
 public:
  /// The live editor, set at creation.
  static inline qb::SingleInstance<ControlsEditor> instance;

  /// The editor's buttons, shown while it is open (scene data); closed, the editor draws
  /// nothing and takes no touches.
  qb::Handle<qb::GameObject> screen;
  /// What the picked control's size and the opacity read ("JUMP  SIZE 100%  OPACITY 100%").
  qb::Handle<qb::UiText> status;
  /// The left-handed toggle.
  qb::Handle<qb::UiToggle> leftHandedToggle;
  /// Size step of the size buttons, percent; opacity step, percent.
  int sizeStep = 5;
  int opacityStep = 10;
  /// Colour of the frame around the picked control.
  qb::Color pickColor{0.95f, 0.85f, 0.3f, 1.0f};

  /// Opens the editor with the stored layout.
  void Open();
  /// Stores the layout, puts it on every HUD and closes.
  void Done();
  /// The picked control larger or smaller by one step.
  void SizeUp() { resize(sizeStep); }
  void SizeDown() { resize(-sizeStep); }
  /// Every control more or less opaque by one step.
  void OpacityUp() { fade(opacityStep); }
  void OpacityDown() { fade(-opacityStep); }
  /// Left and right swapped, or not.
  void SetLeftHanded(bool on);
  /// Back to the standard layout (stored with Done).
  void Reset();

  bool isOpen() const;
  /// The layout being edited.
  const ControlsLayout& layout() const { return layout_; }
  /// The control picked last (index into ControlsLayout::standard()).
  size_t picked() const { return picked_; }
  /// Where control `i` shows in the editor, screen pixels.
  qb::ScreenRect controlRect(size_t i) const;

  void awake() override;
  bool acceptsFinger(const qb::Finger& f) const override { return isOpen() && touchRect().contains(f.position); }
  void onFingerDown(const qb::Finger& f) override;
  void onFingerMove(const qb::Finger& f) override;
  void onFingerUp(const qb::Finger& f) override;
  void releaseFingers() override { finger_ = kNone; }
  void draw(qb::UiBackend& backend) override;

  static void registerClass(qb::ComponentRegistry& r);

 private:
  static constexpr std::int64_t kNone = INT64_MIN;
  qb::ScreenRect content() const;
  void resize(int by);
  void fade(int by);
  void showStatus();

  ControlsLayout layout_;
  size_t picked_ = 0;
  std::int64_t finger_ = kNone;
  qb::Vec2 grab_{0.0f};
};

}  // namespace game
