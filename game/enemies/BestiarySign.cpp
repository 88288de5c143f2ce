/*
 * Touching the sign and tapping it both lead to CallUp, which creates the enemy and keeps a handle
 * to it. That one handle decides whether another may come and, polled each frame, which picture
 * the board shows.
 */
#include "game/enemies/BestiarySign.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"
#include "game/enemies/EnemyConventions.h"

namespace game {

qb::GameObject* BestiarySign::CallUp() {
  if (called_) return nullptr;
  const qb::Template* tpl = monster.get();
  if (!tpl) {
    qb::log::warn("BestiarySign on '", gameObject().name(), "': no monster template; nothing called up");
    return nullptr;
  }
  const qb::Vec3 foot = transform().position();
  // The pen is an offset from the sign: at (10, 0) the default pen puts the enemy at (11.6, 0.5).
  qb::GameObject* g = world().instantiate(*tpl, qb::Vec3(foot.x + pen.x, foot.y + pen.y, 0.0f));
  // Stored only on success, so a failed creation leaves the sign ready to try again.
  if (g) called_ = g->handle();
  return g;
}

void BestiarySign::update() {
  const bool out = static_cast<bool>(called_);
  // The sprite is set only when the state changes; until the first enemy comes out the board keeps
  // the picture it was given in the scene.
  if (out == shownOut_) return;
  shownOut_ = out;
  if (qb::SpriteRenderer* sr = board.get()) sr->setSprite(out ? "enemies/bestiary_sign:1" : "enemies/bestiary_sign:0");
}

void BestiarySign::onTriggerEnter(qb::Collider& other) {
  if (enemy::isPlayerBody(other)) CallUp();
}

void BestiarySign::onTapped() { CallUp(); }

void BestiarySign::registerClass(qb::ComponentRegistry& registry) {
  registry.add<BestiarySign>("BestiarySign")
      .field("monster", &BestiarySign::monster)
      .field("pen", &BestiarySign::pen)
      .field("board", &BestiarySign::board)
      .op("CallUp", &BestiarySign::callUpOp);
}

}  // namespace game
