#include "game/effects/RegisterEffects.h"

#include "engine/physics/PlatformEffector.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/OnScreenJoystick.h"
#include "game/effects/CamShaker.h"
#include "game/effects/DeathEffect.h"
#include "game/effects/MoveBackground.h"
#include "game/effects/MoveWithChild.h"
#include "game/effects/PlatFromUpDown.h"
#include "game/effects/ShockRing.h"
#include "game/effects/SpawnParticle.h"
#include "game/effects/destroyAfterTime.h"
#include "game/effects/destroySelfAffter05s.h"
#include "game/effects/destroySelfAffter1s.h"

namespace game {

void registerEffectsComponents(qb::ComponentRegistry& registry) {
  registry.add<DeathEffect>("DeathEffect").field("rb", &DeathEffect::rb).op("killMe", &DeathEffect::killMe);
  registry.add<CamShaker>("CamShaker");
  registry.add<PlatFromUpDown>("PlatFromUpDown").field("joystick", &PlatFromUpDown::joystick);
  registry.add<MoveWithChild>("MoveWithChild");
  registry.add<MoveBackground>("MoveBackground")
      .field("speed", &MoveBackground::speed)
      .field("PontoDeDestino", &MoveBackground::PontoDeDestino)
      .field("PontoOriginal", &MoveBackground::PontoOriginal);
  registry.add<SpawnParticle>("SpawnParticle")
      .field("cam", &SpawnParticle::cam)
      .field("camRange", &SpawnParticle::camRange);
  registry.add<destroySelfAffter05s>("destroySelfAffter05s").op("killme", &destroySelfAffter05s::killme);
  registry.add<destroySelfAffter1s>("destroySelfAffter1s").op("killme", &destroySelfAffter1s::killme);
  registry.add<ShockRing>("ShockRing")
      .field("left", &ShockRing::left)
      .field("right", &ShockRing::right)
      .field("reach", &ShockRing::reach)
      .field("duration", &ShockRing::duration)
      .field("startWidth", &ShockRing::startWidth)
      .field("endWidth", &ShockRing::endWidth);
  registry.add<destroyAfterTime>("destroyAfterTime").field("time", &destroyAfterTime::time);
}

}  // namespace game
