/*
 * Registers the ghost by passing its name to the shared GhostBody.
 */
#include "game/enemies/ghost_AI.h"

namespace game {

void ghost_AI::registerClass(qb::ComponentRegistry& registry) {
  GhostBody<ghost_AI>::registerClass(registry, "ghost_AI");
}

}  // namespace game
