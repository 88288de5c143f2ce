#pragma once
// The slam's shock ring: two waves of dust that roll out along the floor to either side of the
// impact, widening and fading, then the effect removes itself. Cosmetic only: who the ring hurts
// is the boss's business.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {
class ComponentRegistry;
class SpriteRenderer;
}  // namespace qb

namespace game {

class ShockRing : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The two waves, drawn rolling right; the left one is mirrored (scene data).
  qb::Handle<qb::SpriteRenderer> left;
  qb::Handle<qb::SpriteRenderer> right;
  /// How far each wave rolls from the centre, world units (the ring's outer edge).
  float reach = 5.57f;
  /// Seconds the waves take to roll out and fade.
  float duration = 0.45f;
  /// Width of a wave at the start and at its farthest, times its drawn size.
  float startWidth = 0.5f;
  float endWidth = 2.0f;

  /// How far the waves have rolled, 0 to 1.
  float progress() const { return t_ / duration; }

  void update() override;

 private:
  void place(qb::SpriteRenderer* wave, float side, float done);
  float t_ = 0.0f;
};

}  // namespace game
