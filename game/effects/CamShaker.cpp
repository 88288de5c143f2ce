#include "game/effects/CamShaker.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/CameraShake.h"

namespace game {

qb::Routine ShakeSequence::run() const { return owner_->shakeSteps(magnitude_); }

qb::Routine CamShaker::shakeSteps(float magnitude) {
  qb::log::debug("hi");
  // Restored exactly as it was, so a shake leaves no drift behind.
  const qb::Vec3 original = transform().localEulerAngles();
  float elapsed = 0.0f;
  // The player's shake strength tones the tilt down like every other shake.
  magnitude *= std::clamp(qb::CameraShake::strength, 0.0f, 1.0f);
  for (;;) {
    qb::Random& rnd = world().cosmeticRandom();
    const float a = rnd.range(-1.0f, 1.0f);
    const float b = rnd.range(-1.0f, 1.0f);
    // Absolute, not added to the remembered rotation.
    shake = qb::quatFromEuler(qb::Vec3(a * magnitude, b * magnitude, 0.0f));
    transform().setRotation(shake);
    co_await qb::nextFrame();
    elapsed += world().time().deltaTime;
    if (elapsed >= 2.0f) break;
  }
  transform().setLocalEulerAngles(original);
}

void CamShaker::registerClass(qb::ComponentRegistry& registry) { registry.add<CamShaker>("CamShaker"); }

}  // namespace game
