/*
 * start sets the full intensity and update takes a little off each frame; without a light both do
 * nothing.
 */
#include "game/effects/AdjustLight.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Light2D.h"

namespace game {

void AdjustLight::start() {
  if (!myLight) myLight = qb::Handle<qb::Light2D>(gameObject().getComponent<qb::Light2D>());
  if (myLight) myLight->intensity = kStart;
}

void AdjustLight::update() {
  qb::Light2D* l = myLight.get();
  if (!l) return;
  // At 60 frames a second each frame takes about 0.0187, so 2.0 reaches 0 after roughly 107
  // frames.
  l->intensity = std::max(0.0f, l->intensity - (world().time().deltaTime + kPerFrame));
}

void AdjustLight::registerClass(qb::ComponentRegistry& registry) {
  registry.add<AdjustLight>("AdjustLight").field("myLight", &AdjustLight::myLight);
}

}  // namespace game
