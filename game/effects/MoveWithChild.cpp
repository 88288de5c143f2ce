#include "game/effects/MoveWithChild.h"

#include "engine/core/ComponentRegistry.h"
#include "game/player/Player.h"

namespace game {

void MoveWithChild::start() { startRoutine(trans()); }

qb::Routine MoveWithChild::trans() {
  for (;;) {
    // Between scenes or after the character is gone there is nothing to follow: stay put.
    if (Player* player = Player::Instance.get()) transform().setPosition(player->transform().position());
    co_await qb::wait(kInterval);
  }
}

void MoveWithChild::registerClass(qb::ComponentRegistry& registry) { registry.add<MoveWithChild>("MoveWithChild"); }

}  // namespace game
