/*
 * Forwards the UI's drawing, measuring and clipping calls unchanged to the render system. The two
 * coordinate mappings add a check of their own, since they depend on a camera.
 */
#include "engine/ui/RenderUiBackend.h"

#include "engine/render/RenderSystem.h"

namespace qb {

Vec2 RenderUiBackend::screenSize() const { return render_.screenSize(); }
ScreenRect RenderUiBackend::safeArea() const { return render_.safeArea(); }

void RenderUiBackend::drawSprite(const SpriteRef& sprite, const ScreenRect& rect, const Color& color, bool flipX,
                                 bool flipY) {
  render_.drawSprite(sprite, rect, color, flipX, flipY);
}

bool RenderUiBackend::drawsFrame() const { return render_.drawingFrame(); }

void RenderUiBackend::fillRect(const ScreenRect& rect, const Color& color) { render_.fillRect(rect, color); }

void RenderUiBackend::drawText(std::string_view text, Vec2 pos, int pixelScale, const Color& color, TextAlign align) {
  render_.drawText(text, pos, pixelScale, color, align);
}

Vec2 RenderUiBackend::measureText(std::string_view text, int pixelScale) const {
  return render_.measureText(text, pixelScale);
}

void RenderUiBackend::setClip(const ScreenRect* rect) { render_.setClip(rect); }

bool RenderUiBackend::screenToWorld(Vec2 px, Vec2& world) const {
  // Without a camera there is no mapping: the result is false and `world` is left unwritten, so
  // callers must test the result before using it.
  if (!render_.camera()) return false;
  world = render_.screenToWorld(px);
  return true;
}

bool RenderUiBackend::worldToScreen(const Vec3& world, Vec2& px) const {
  // Same rule for `px`. KeepClearOfUi and the joystick's mouse aiming rely on the false result to
  // skip the position.
  if (!render_.camera()) return false;
  px = render_.worldToScreen(world);
  return true;
}

}  // namespace qb
