/*
 * Enters the effects components in the registry by name, with the fields and operations to be
 * reached by name. Most chains are written out here, while the last two classes bring their own
 * through registerClass. The chains for GlobalLight, MoveBackground, MoveWithChild and
 * PlatFromUpDown repeat those in the classes' own registerClass, so a changed field or operation
 * has to be changed in both places.
 */
#include "game/effects/RegisterEffects.h"

#include "engine/physics/PlatformEffector.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light2D.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/OnScreenJoystick.h"
#include "game/effects/AdjustLight.h"
#include "game/effects/CamShaker.h"
#include "game/effects/CharacterGlow.h"
#include "game/effects/DeathEffect.h"
#include "game/effects/Dissovle.h"
#include "game/effects/GlobalLight.h"
#include "game/effects/MoveBackground.h"
#include "game/effects/MoveWithChild.h"
#include "game/effects/PlatFromUpDown.h"
#include "game/effects/ScreenEffects.h"
#include "game/effects/ShockRing.h"
#include "game/effects/SpawnParticle.h"
#include "game/effects/destroyAfterTime.h"
#include "game/effects/destroySelfAffter05s.h"
#include "game/effects/destroySelfAffter1s.h"
#include "game/effects/shining.h"

namespace game {

void registerEffectsComponents(qb::ComponentRegistry& registry) {
  registry.add<DeathEffect>("DeathEffect").field("rb", &DeathEffect::rb).op("killMe", &DeathEffect::killMe);
  registry.add<CamShaker>("CamShaker");
  // effector2D stays out because start() looks it up, and beingHandled because it is running
  // state.
  registry.add<PlatFromUpDown>("PlatFromUpDown").field("joystick", &PlatFromUpDown::joystick);
  registry.add<MoveWithChild>("MoveWithChild");
  // x is left out: update() works it out afresh from the transform every frame.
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
  // A registered `rest` lasts until the first flash with no decay running, when setLight replaces
  // it with the light's intensity.
  registry.add<GlobalLight>("GlobalLight")
      .field("light", &GlobalLight::light)
      .field("rest", &GlobalLight::rest)
      .op("setLight", &GlobalLight::setLight);
  registry.add<AdjustLight>("AdjustLight").field("myLight", &AdjustLight::myLight);
  // Just the trigger height and the home point are exposed as fields; dissovle, loop, fade and one
  // start from their defaults in the class.
  registry.add<Dissovle>("Dissovle")
      .field("heghtLimit", &Dissovle::heghtLimit)
      .field("x", &Dissovle::x)
      .field("y", &Dissovle::y)
      .op("EnDis", &Dissovle::EnDis)
      .op("DisDis", &Dissovle::DisDis);
  registry.add<shining>("shining");
  ScreenEffects::registerClass(registry);
  CharacterGlow::registerClass(registry);
}

}  // namespace game
