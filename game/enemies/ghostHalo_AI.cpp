#include "game/enemies/ghostHalo_AI.h"

namespace game {

void registerghostHalo_AIClass(qb::ComponentRegistry& registry) {
  ghostHalo_AI::registerClass(registry, "ghostHalo_AI");
}

}  // namespace game
