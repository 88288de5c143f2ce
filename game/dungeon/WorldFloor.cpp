/*
 * Entry by the character's solid collider moves it to the generator's entry spot, or to one based
 * on (0, 0) when there is no generator, and counts the return; every other collider is turned away
 * by the first check.
 */
#include "game/dungeon/WorldFloor.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/dungeon/Dungeon1_Template.h"
#include "game/player/Player.h"

namespace game {

void WorldFloor::onTriggerEnter(qb::Collider& other) {
  Player* player = Player::Instance.get();
  // The character's body only (its reach area wears the same object).
  if (!player || &other.gameObject() != &player->gameObject() || other.isTrigger()) return;
  Dungeon1_Template* gen = Dungeon1_Template::instance.get();
  const qb::Vec2 spot = gen ? gen->entrySpot() : qb::Vec2(0.0f);
  // With an entry spot at y = 2 and the default standHeight, the centre lands at 2.235; the extra
  // 0.01 keeps it just clear of the floor.
  player->transform().setPosition(qb::Vec3(spot.x, spot.y + standHeight + 0.01f, 0.0f));
  // Otherwise the speed gained in the fall would carry on from the new position.
  if (auto* body = player->gameObject().getComponent<qb::Rigidbody>()) body->setVelocity(qb::Vec2(0.0f));
  ++returned;
  qb::log::info("the character fell out of the stage and is back in the entry room");
}

void WorldFloor::registerClass(qb::ComponentRegistry& registry) {
  registry.add<WorldFloor>("WorldFloor").field("standHeight", &WorldFloor::standHeight);
}

}  // namespace game
