/*
 * Keeps a sprite component in the shared draw list while it is enabled, and exposes its fields to
 * the component registry by name. Nothing is drawn here; the list holds plain pointers to the
 * components.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Atlas.h"

namespace qb {

SpriteRenderer::SpriteRenderer() = default;

// The list must not keep a pointer to a dead object, so destruction removes it as well as
// onDisable and onDestroy.
SpriteRenderer::~SpriteRenderer() { DrawList<SpriteRenderer>::remove(this); }

void SpriteRenderer::setSprite(const std::string& ref) { sprite_ = SpriteRef(ref); }
void SpriteRenderer::setSprite(const SpriteRef& ref) { sprite_ = ref; }

// Resolves the sprite, which may load its atlas.
Vec2 SpriteRenderer::size() const {
  const SpriteFrame* f = sprite_.resolve();
  return f ? f->worldSize() : Vec2(0.0f);
}

void SpriteRenderer::onEnable() { DrawList<SpriteRenderer>::add(this); }
void SpriteRenderer::onDisable() { DrawList<SpriteRenderer>::remove(this); }
void SpriteRenderer::onDestroy() { DrawList<SpriteRenderer>::remove(this); }

void SpriteRenderer::registerClass(ComponentRegistry& r) {
  r.add<SpriteRenderer>("SpriteRenderer")
      .field("sprite", &SpriteRenderer::sprite_)
      .field("color", &SpriteRenderer::color)
      .field("outline", &SpriteRenderer::outline)
      .field("flipX", &SpriteRenderer::flipX)
      .field("flipY", &SpriteRenderer::flipY)
      .field("sortingLayer", &SpriteRenderer::sortingLayer)
      .field("order", &SpriteRenderer::order)
      .field("material", &SpriteRenderer::material_);
}

}  // namespace qb
