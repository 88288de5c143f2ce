/*
 * Scrolls the object by rewriting its own x every frame and wraps it with a jump to a fixed x.
 */
#include "game/effects/MoveBackground.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {

void MoveBackground::update() {
  const qb::Vec3 p = transform().position();
  x = p.x + speed * world().time().deltaTime;
  transform().setPosition(qb::Vec3(x, p.y, p.z));
  // Any overshoot is dropped: with PontoDeDestino -20 and PontoOriginal 20, a layer that reaches
  // -20.3 goes to 20, not 19.7.
  if (x <= PontoDeDestino) {
    qb::log::debug("hhhh");
    x = PontoOriginal;
    transform().setPosition(qb::Vec3(x, p.y, p.z));
  }
}

void MoveBackground::registerClass(qb::ComponentRegistry& registry) {
  registry.add<MoveBackground>("MoveBackground")
      .field("speed", &MoveBackground::speed)
      .field("PontoDeDestino", &MoveBackground::PontoDeDestino)
      .field("PontoOriginal", &MoveBackground::PontoOriginal);
}

}  // namespace game
