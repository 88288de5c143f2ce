/*
 * Hands the removal to a coroutine, so the wait holds up neither start() nor the frame.
 */
#include "game/effects/destroyAfterTime.h"

#include "engine/core/World.h"

namespace game {

void destroyAfterTime::start() { startRoutine(destroy()); }

qb::Routine destroyAfterTime::destroy() {
  co_await qb::wait(time);
  world().destroy(&gameObject());
}

}  // namespace game
