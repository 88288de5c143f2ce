/*
 * Rooms fills in the order in which the rooms' start calls run; without a generator the room is
 * simply not listed.
 */
#include "game/dungeon/roomADD.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/dungeon/Dungeon1_Template.h"

namespace game {

void roomADD::start() {
  if (Dungeon1_Template* gen = Dungeon1_Template::instance.get()) gen->Rooms.push_back(gameObject().handle());
}

void roomADD::registerClass(qb::ComponentRegistry& registry) { registry.add<roomADD>("roomADD"); }

}  // namespace game
