#pragma once
// The root of a screen-space UI: widgets on the objects below it are laid out in virtual pixels
// and drawn scaled by the largest whole number at which `referenceSize` (plus the margin) fits
// in the safe area, so the HUD keeps its pixel-art look on any phone or tablet shape; what is
// left over widens the layout (a 20:9 phone simply has more room at the sides).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawSlot.h"
#include "engine/ui/UiTypes.h"

namespace qb {

class ComponentRegistry;

class UiCanvas : public Component {
 public:
  /// The layout the UI is designed for, virtual pixels.
  Vec2 referenceSize{320.0f, 180.0f};
  /// Kept clear inside the safe area on every side, virtual pixels.
  float safeMargin = 4.0f;
  /// Canvases draw in this order, lowest first (and take touches highest first).
  int sortOrder = 0;
  /// Screen pixels per virtual pixel; 0 picks the largest whole number that fits.
  int fixedScale = 0;
  /// The scale that makes buttons thumb-sized (22 virtual pixels at 2 are 44 screen pixels): on
  /// a screen where the layout fits at this scale only without its margin (a 667x375 or
  /// 740x360 phone), the margin gives way rather than the scale. 0 never trades the margin.
  int thumbScale = kThumbScale;
  static constexpr int kThumbScale = 2;
  /// A menu screen: with no panel open, keys and pads move a focus among its buttons (the
  /// title). Panels (UiPanel) are menus by themselves; a playing HUD leaves this off, so the
  /// arrow keys keep moving the character.
  bool navigable = false;

  /// The largest whole scale (at least 1) at which `reference` plus `margin` on every side
  /// (virtual pixels) fits in `area` (screen pixels); below `thumb`, the scale at which
  /// `reference` alone fits, up to `thumb`, when that is larger.
  static int fitScale(Vec2 reference, float margin, const ScreenRect& area, int thumb = 0);
  /// Computes the scale and the rectangles for a screen (pixels).
  void layout(Vec2 screenSize, const ScreenRect& safeArea);
  /// Screen pixels per virtual pixel, a whole number from 1.
  int scale() const { return scale_; }
  /// The safe area less the margin: what anchored widgets measure from, screen pixels.
  const ScreenRect& contentRect() const { return content_; }
  /// The whole screen, pixels.
  const ScreenRect& screenRect() const { return screen_; }

  static void registerClass(ComponentRegistry& r);

  void onEnable() override;
  void onDestroy() override;
  DrawSlot drawSlot_;  // engine-internal: the UI visits canvases without searching the world

 private:
  int scale_ = 1;
  ScreenRect content_;
  ScreenRect screen_;
};

}  // namespace qb
