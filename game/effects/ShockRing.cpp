/*
 * Advances one clock each frame, turns it into a progress fraction and poses both waves from it,
 * the side's sign being the only difference between them; at full progress the whole object is
 * destroyed.
 */
#include "game/effects/ShockRing.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

void ShockRing::place(qb::SpriteRenderer* wave, float side, float done) {
  // Position and width follow the eased progress, the fade the raw one. Halfway (done 0.5) eased
  // is 0.75, so with the default settings a wave sits 4.18 units out, 1.625 wide, at alpha 0.75.
  if (!wave) return;
  // Fast out, slowing at the edge: the wave reads as thrown by the impact.
  const float eased = 1.0f - (1.0f - done) * (1.0f - done);
  qb::Transform& t = wave->transform();
  t.setLocalPosition(qb::Vec3(side * reach * eased, 0.0f, 0.0f));
  const float w = startWidth + (endWidth - startWidth) * eased;
  t.setLocalScale(qb::Vec3(w, 0.6f + 0.4f * w, 1.0f));  // the crest rises as it widens
  wave->flipX = side < 0.0f;
  wave->color.a = 1.0f - done * done;
}

void ShockRing::update() {
  t_ += world().time().deltaTime;
  // A duration of zero or less counts as finished at once, which avoids the division; the cap
  // stops a long last frame from overshooting.
  const float done = duration > 0.0f ? std::min(1.0f, t_ / duration) : 1.0f;
  place(right.get(), 1.0f, done);
  place(left.get(), -1.0f, done);
  if (done >= 1.0f) world().destroy(&gameObject());
}

void ShockRing::registerClass(qb::ComponentRegistry& registry) {
  registry.add<ShockRing>("ShockRing")
      .field("left", &ShockRing::left)
      .field("right", &ShockRing::right)
      .field("reach", &ShockRing::reach)
      .field("duration", &ShockRing::duration)
      .field("startWidth", &ShockRing::startWidth)
      .field("endWidth", &ShockRing::endWidth);
}

}  // namespace game
