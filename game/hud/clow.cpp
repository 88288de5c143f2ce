/*
 * Runs two independent behaviours on one animator: a chain of delayed "Hop" calls that start()
 * opens and each hop prolongs, and a per-frame mirroring of the sprite toward the player.
 */
#include "game/hud/clow.h"

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "game/player/Player.h"

namespace game {

void clow::start() {
  // An animator already set through the registered field is kept; the child search fills an empty
  // handle.
  if (!animator) animator = qb::Handle<qb::Animator>(gameObject().getComponentInChildren<qb::Animator>());
  invoke("Hop", world().cosmeticRandom().range(hopMin, hopMax));
}

void clow::Hop() {
  if (animator) animator->setTrigger("hop");
  // Rescheduled even without an animator, so the chain does not break.
  invoke("Hop", world().cosmeticRandom().range(hopMin, hopMax));
}

void clow::update() {
  // The crow keeps an eye on the customer.
  const Player* p = Player::Instance.get();
  if (!p || !animator) return;
  // With the player at x 3 and the crow at x 5 the sprite is flipped; at equal x it is not.
  if (auto* sr = animator->gameObject().getComponent<qb::SpriteRenderer>())
    sr->flipX = p->transform().position().x < animator->transform().position().x;
}

void clow::registerClass(qb::ComponentRegistry& r) {
  r.add<clow>("clow")
      .field("hopMin", &clow::hopMin)
      .field("hopMax", &clow::hopMax)
      .field("animator", &clow::animator)
      .op("Hop", &clow::Hop);
}

}  // namespace game
