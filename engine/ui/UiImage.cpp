/*
 * Draws a sprite or plain colour over the widget's laid-out rectangle, passing tint, scale and
 * flips to the shared drawPicture, and reports the sprite's size as the natural size.
 */
#include "engine/ui/UiImage.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Atlas.h"

namespace qb {

Vec2 UiImage::naturalSize(UiBackend*) const { return spriteSize(sprite); }

void UiImage::draw(UiBackend& backend) { drawPicture(backend, sprite, rect_, color, scale_, flipX, flipY); }

void UiImage::registerClass(ComponentRegistry& r) {
  r.add<UiImage>("UiImage")
      .base<UiWidget>()
      .field("sprite", &UiImage::sprite)
      .field("color", &UiImage::color)
      .field("flipX", &UiImage::flipX)
      .field("flipY", &UiImage::flipY);
}

}  // namespace qb
