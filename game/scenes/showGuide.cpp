/*
 * Compares the live player's position with fixed limits at every fixed step; without a player the
 * hint keeps its last state and no load is asked for.
 */
#include "game/scenes/showGuide.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/player/Player.h"

namespace game {

void showGuide::fixedUpdate() {
  const Player* p = Player::Instance.get();
  if (!p) return;
  const qb::Vec3 at = p->transform().position();
  // At x = -2.2, y = -1 the hint shows; at x = -2.0 or y = 0 it is hidden.
  if (qb::GameObject* g = guide.get()) g->setActive(at.x > kHintLeft && at.x < kHintRight && at.y < kHintBelow);
  // Asked again every step until the load takes effect.
  if (at.y > kExitHeight) world().loadScene(kHubScene);
}

void showGuide::registerClass(qb::ComponentRegistry& r) {
  r.add<showGuide>("showGuide").field("guide", &showGuide::guide);
}

}  // namespace game
