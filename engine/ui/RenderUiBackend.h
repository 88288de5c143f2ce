/*
 * Lets UI code draw and convert coordinates through the UiBackend interface, with a render system
 * doing the work behind it.
 */
#pragma once
// The UI's drawing and screen mapping over the render module.
#include "engine/ui/UiTypes.h"

namespace qb {

// A forward declaration is enough because only a reference is held here; the full type is needed
// just in the .cpp.
class RenderSystem;

class RenderUiBackend : public UiBackend {
 public:
  explicit RenderUiBackend(RenderSystem& render) : render_(render) {}
  Vec2 screenSize() const override;
  ScreenRect safeArea() const override;
  void drawSprite(const SpriteRef& sprite, const ScreenRect& rect, const Color& color, bool flipX, bool flipY) override;
  void fillRect(const ScreenRect& rect, const Color& color) override;
  void drawText(std::string_view text, Vec2 pos, int pixelScale, const Color& color, TextAlign align) override;
  Vec2 measureText(std::string_view text, int pixelScale) const override;
  void setClip(const ScreenRect* rect) override;
  bool drawsFrame() const override;
  bool screenToWorld(Vec2 px, Vec2& world) const override;
  bool worldToScreen(const Vec3& world, Vec2& px) const override;

 private:
  // Borrowed, not owned: the render system must outlive this object, and it cannot be exchanged
  // after construction.
  RenderSystem& render_;
};

}  // namespace qb
