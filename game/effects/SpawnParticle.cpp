#include "game/effects/SpawnParticle.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleEmitter.h"

namespace game {

void SpawnParticle::start() {
  system = qb::Handle<qb::ParticleEmitter>(gameObject().getComponent<qb::ParticleEmitter>());
  if (qb::ParticleEmitter* ps = system.get()) {
    if (!ps->isPlaying()) ps->play();
  } else {
    qb::log::warn("SpawnParticle on '", gameObject().name(), "' finds no ParticleEmitter on its object");
  }
}

void SpawnParticle::fixedUpdate() {
  qb::GameObject* camera = cam.get();
  if (!camera) return;
  // The camera's world x and y are set as the emitter's position under its parent, with z 0
  // (the scenes keep these emitters at their root, where the two agree).
  qb::Vec3 c = camera->transform().position();
  if (std::fabs(c.x - transform().position().x) > camRange) transform().setLocalPosition(qb::Vec3(c.x, c.y, 0.0f));
  c = camera->transform().position();
  if (std::fabs(c.y - transform().position().y) > camRange) transform().setLocalPosition(qb::Vec3(c.x, c.y, 0.0f));
}

void SpawnParticle::registerClass(qb::ComponentRegistry& registry) {
  registry.add<SpawnParticle>("SpawnParticle")
      .field("cam", &SpawnParticle::cam)
      .field("camRange", &SpawnParticle::camRange);
}

}  // namespace game
