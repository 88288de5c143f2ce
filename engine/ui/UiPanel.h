#pragma once
// A panel: a group of widgets shown and hidden as a whole (its object's active flag), with an
// optional backdrop. By default it takes the touches that land on it, so a tap on an open panel
// never reaches the game behind it.
#include "engine/render/SpriteRef.h"
#include "engine/ui/UiWidget.h"

namespace qb {

class UiPanel : public UiWidget {
 public:
  UiPanel();
  /// Backdrop picture; empty fills with `color`.
  SpriteRef sprite;
  /// Backdrop tint or fill; fully transparent by default (no backdrop).
  Color color{0.0f, 0.0f, 0.0f, 0.0f};

  /// Shows the panel (activates its object). Bound to buttons as "Show".
  void Show();
  /// Hides the panel (deactivates its object). Bound to buttons as "Hide".
  void Hide();
  /// Shown when hidden and hidden when shown. Bound to buttons as "Toggle".
  void Toggle();
  bool shown() const;

  Vec2 naturalSize(UiBackend*) const override { return spriteSize(sprite); }
  void draw(UiBackend& backend) override;

  static void registerClass(ComponentRegistry& r);
};

}  // namespace qb
