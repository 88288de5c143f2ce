/*
 * Registers the halo ghost through the template it shares with ghost_AI.
 */
#include "game/enemies/ghostHalo_AI.h"

namespace game {

void ghostHalo_AI::registerClass(qb::ComponentRegistry& registry) {
  GhostBody<ghostHalo_AI>::registerClass(registry, "ghostHalo_AI");
}

}  // namespace game
