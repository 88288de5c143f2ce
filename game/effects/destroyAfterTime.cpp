/*
 * Starts a timed routine on the first frame; the routine sleeps for the configured seconds and
 * then asks the world to destroy its object.
 */
#include "game/effects/destroyAfterTime.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

namespace game {

void destroyAfterTime::start() { startRoutine(destroy()); }

qb::Routine destroyAfterTime::destroy() {
  co_await qb::wait(time);
  world().destroy(&gameObject());
}

void destroyAfterTime::registerClass(qb::ComponentRegistry& registry) {
  registry.add<destroyAfterTime>("destroyAfterTime").field("time", &destroyAfterTime::time);
}

}  // namespace game
