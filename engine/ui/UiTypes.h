#pragma once
// Small types the UI widgets share: where a widget hangs in its parent (anchor) and what the
// drawing side of the UI needs (UiBackend, over the renderer or a test double).
#include <string>
#include <string_view>

#include "engine/core/FieldTraits.h"
#include "engine/core/Math.h"
#include "engine/render/Font.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRef.h"

namespace qb {

/// The point of the parent's rectangle a widget hangs from: (0, 0) the top-left corner, (1, 1)
/// the bottom-right, or the whole parent ("stretch").
struct UiAnchor {
  Vec2 point{0.5f, 0.5f};
  bool stretch = false;
  /// By name: "topLeft", "top", "topRight", "left", "center", "right", "bottomLeft", "bottom",
  /// "bottomRight", "stretch" (case, '-' and '_' do not matter). False when unknown.
  static bool fromName(std::string_view name, UiAnchor& out);
  friend bool operator==(const UiAnchor&, const UiAnchor&) = default;
};

template <>
struct FieldTraits<UiAnchor> {
  static std::string name() { return "anchor"; }
  /// A name (see UiAnchor::fromName) or [x, y] fractions of the parent (0 to 1).
  static void read(const nlohmann::json& j, UiAnchor& out, RefResolver&);
};

/// What the UI draws with and how it maps the screen to the world. The app gives the UI one over
/// the renderer (RenderUiBackend); tests may give their own.
class UiBackend {
 public:
  virtual ~UiBackend() = default;
  /// Screen size, pixels.
  virtual Vec2 screenSize() const = 0;
  /// The part of the screen free of notches and rounded corners, pixels.
  virtual ScreenRect safeArea() const = 0;
  virtual void drawSprite(const SpriteRef& sprite, const ScreenRect& rect, const Color& color, bool flipX,
                          bool flipY) = 0;
  virtual void fillRect(const ScreenRect& rect, const Color& color) = 0;
  /// Text with the pixel font, each font pixel `pixelScale` screen pixels; `pos` as RenderSystem.
  virtual void drawText(std::string_view text, Vec2 pos, int pixelScale, const Color& color, TextAlign align) = 0;
  /// Size the text takes, pixels.
  virtual Vec2 measureText(std::string_view text, int pixelScale) const = 0;
  /// Limits drawing to a rectangle; nullptr lifts the limit.
  virtual void setClip(const ScreenRect* rect) = 0;
  /// Whether this frame's drawing is kept (false: a headless run skips the frame's picture).
  virtual bool drawsFrame() const { return true; }
  /// World position under a screen pixel; false when there is no camera.
  virtual bool screenToWorld(Vec2 px, Vec2& world) const = 0;
  /// Screen pixel of a world position; false when there is no camera.
  virtual bool worldToScreen(const Vec3& world, Vec2& px) const = 0;
};

/// Draws a sprite over a rectangle at a UI scale (screen pixels per sprite pixel): a frame with
/// 9-slice insets keeps its corners whole and stretches only its edges and middle; any other
/// frame is stretched whole. Without a sprite, fills the rectangle with the colour.
void drawPicture(UiBackend& backend, const SpriteRef& sprite, const ScreenRect& rect, const Color& color, int scale,
                 bool flipX = false, bool flipY = false);

/// A sprite frame's size in its own pixels (the UI's virtual pixels); 0 when there is none.
Vec2 spriteSize(const SpriteRef& sprite);

/// Screen rectangle grown by `by` pixels on every side.
inline ScreenRect growRect(const ScreenRect& r, float by) {
  return ScreenRect{r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

}  // namespace qb
