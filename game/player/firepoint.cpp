/*
 * Puts a copy of the shot template into the world at the chosen pose, then sets the optional
 * animator's trigger, and registers the fields and operations by name.
 */
#include "game/player/firepoint.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace game {

void firepoint::Shoot() {
  const qb::Template* tpl = bullet.get();
  if (!tpl) {
    qb::log::warn("firepoint on '", gameObject().name(), "': no shot template; nothing fired");
    return;
  }
  // With FirePoint unset, position and angles both come from this object's own transform, so it
  // can still fire.
  const qb::Transform& at = FirePoint ? FirePoint->transform() : transform();
  world().instantiate(*tpl, at.position(), at.eulerAngles());
  if (animator) animator->setTrigger("fire");
}

void firepoint::registerClass(qb::ComponentRegistry& registry) {
  registry.add<firepoint>("firepoint")
      .field("FirePoint", &firepoint::FirePoint)
      .field("bullet", &firepoint::bullet)
      .field("animator", &firepoint::animator)
      .op("joystickFire", &firepoint::joystickFire)
      .op("Shoot", &firepoint::Shoot);
}

}  // namespace game
