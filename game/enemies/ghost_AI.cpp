/*
 * Registers the ghost by name through the registerClass of GhostBody.
 */
#include "game/enemies/ghost_AI.h"

namespace game {

void registerghost_AIClass(qb::ComponentRegistry& registry) { ghost_AI::registerClass(registry, "ghost_AI"); }

}  // namespace game
