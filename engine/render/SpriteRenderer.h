#pragma once
// Draws one sprite frame at its object's drawn pose (Transform::renderMatrix: physics
// interpolation, rotation, scale, and the (0, 180, z) mirror).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawSlot.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRef.h"

namespace qb {

class ComponentRegistry;

class SpriteRenderer : public Component {
 public:
  SpriteRenderer();
  ~SpriteRenderer() override;

  /// Tint and opacity; channels above 1 are kept here and clamped only when drawn.
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  /// A flat ring of this colour one texel wide around the picture, while its alpha is above 0.
  /// It keeps its strength whatever the sprite's own opacity, so a blinking sprite keeps a steady
  /// edge (lit like the sprite).
  Color outline{0.0f, 0.0f, 0.0f, 0.0f};
  /// Mirror the picture about the pivot, horizontally / vertically.
  bool flipX = false;
  bool flipY = false;
  /// Sorting layer by name (assets/settings/render.json lists them, back to front).
  std::string sortingLayer = "Default";
  /// Order within the sorting layer; higher draws in front.
  int order = 0;

  /// Sets the picture: "atlas/name" or "atlas/name:frame"; "" shows nothing.
  void setSprite(const std::string& ref);
  void setSprite(const char* ref) { setSprite(std::string(ref)); }
  void setSprite(const SpriteRef& ref);
  const SpriteRef& sprite() const { return sprite_; }

  /// This sprite's own material instance ("_Fade").
  Material& material() { return material_; }
  const Material& material() const { return material_; }

  /// World size of the current frame before the object's scale, world units (0 when none).
  Vec2 size() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void registerClass(ComponentRegistry& r);

  DrawSlot drawSlot_;  // engine-internal

 private:
  SpriteRef sprite_;
  Material material_;
};

}  // namespace qb
