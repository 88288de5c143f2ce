#pragma once
// A picture on the UI: a sprite frame stretched over the widget's rectangle and tinted, or, with
// no sprite, a plain rectangle of its colour. Transparency is the colour's alpha.
#include "engine/render/SpriteRef.h"
#include "engine/ui/UiWidget.h"

namespace qb {

class UiImage : public UiWidget {
 public:
  /// "atlas/name[:frame]"; empty draws a plain rectangle of `color`.
  SpriteRef sprite;
  /// Tint (with a sprite) or fill colour, with transparency in alpha.
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  bool flipX = false;
  bool flipY = false;

  void setSprite(const SpriteRef& s) { sprite = s; }
  /// Changes the transparency, keeping the colour.
  void setAlpha(float a) { color.a = a; }

  Vec2 naturalSize(UiBackend* backend) const override;
  void draw(UiBackend& backend) override;

  static void registerClass(ComponentRegistry& r);
};

}  // namespace qb
