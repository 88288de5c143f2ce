#include "engine/ui/UiImage.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Atlas.h"

namespace qb {

Vec2 UiImage::naturalSize(UiBackend*) const {
  if (const SpriteFrame* f = sprite.resolve()) return Vec2(static_cast<float>(f->w), static_cast<float>(f->h));
  return Vec2(0.0f);
}

void UiImage::draw(UiBackend& backend) {
  if (color.a <= 0.0f) return;
  if (sprite.empty()) backend.fillRect(rect_, color);
  else backend.drawSprite(sprite, rect_, color, flipX, flipY);
}

void UiImage::registerClass(ComponentRegistry& r) {
  r.add<UiImage>("UiImage")
      .base<UiWidget>()
      .field("sprite", &UiImage::sprite)
      .field("color", &UiImage::color)
      .field("flipX", &UiImage::flipX)
      .field("flipY", &UiImage::flipY);
}

}  // namespace qb
