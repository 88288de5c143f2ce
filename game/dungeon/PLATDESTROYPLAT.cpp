/*
 * Two delayed calls queued at start age the probe and later remove it, while trigger entries
 * settle which of two touching rooms goes.
 */
#include "game/dungeon/PLATDESTROYPLAT.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace game {

void PLATDESTROYPLAT::start() {
  invoke("yes", 0.2f);
  invoke("KillMe", 3.0f);
}

void PLATDESTROYPLAT::yes() { imspawnFirst = true; }

void PLATDESTROYPLAT::KillMe() { world().destroy(&gameObject()); }

void PLATDESTROYPLAT::onTriggerEnter(qb::Collider& other) {
  if (other.gameObject().tag() != "PLAT") return;
  auto* probe = other.gameObject().getComponent<PLATDESTROYPLAT>();
  // Only the other probe's flag counts: when a new probe meets an old one, the old one's callback
  // removes the newer room and the new one's callback returns here.
  if (!probe || probe->imspawnFirst) return;
  if (qb::Transform* parent = other.gameObject().transform().parent()) world().destroy(&parent->gameObject());
}

void PLATDESTROYPLAT::registerClass(qb::ComponentRegistry& registry) {
  registry.add<PLATDESTROYPLAT>("PLATDESTROYPLAT")
      .field("imspawnFirst", &PLATDESTROYPLAT::imspawnFirst)
      .op("yes", &PLATDESTROYPLAT::yes)
      .op("KillMe", &PLATDESTROYPLAT::KillMe);
}

}  // namespace game
