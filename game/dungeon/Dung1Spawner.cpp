/*
 * Runs a room spawn point as a race between a timer and a trigger. The spawn flag decides it:
 * Spawn places a room only while the flag is set, and onTriggerEnter clears it, handing the cell
 * to FindPlatToPlace if the other point's flag still stood. Both paths build through the generator
 * that start finds by tag.
 */
#include "game/dungeon/Dung1Spawner.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/dungeon/Dungeon1_Template.h"

namespace game {

void Dung1Spawner::start() {
  if (qb::GameObject* g = world().findWithTag("room"))
    dungTemp = qb::Handle<Dungeon1_Template>(g->getComponent<Dungeon1_Template>());
  invoke("Spawn", 0.1f);
}

void Dung1Spawner::Spawn() {
  // Removal is scheduled before the early returns, so a point that lost its turn or has no
  // generator still disappears.
  invoke("KillMe", 3.0f);
  if (!spawn) return;
  Dungeon1_Template* gen = dungTemp.get();
  if (!gen) return;
  gen->NumRoom -= 1;
  // The attempt that spends the last unit already draws a closed room.
  if (gen->NumRoom <= 0) gen->CloseTheDoor();
  const std::vector<qb::TiledMapRef>* list = nullptr;
  switch (SpawnDirection) {
    case 1: list = &gen->T_Room; break;
    case 2: list = &gen->B_Room; break;
    case 3: list = &gen->L_Room; break;
    case 4: list = &gen->R_Room; break;
    default: break;  // spends the unit, places nothing
  }
  if (list && !list->empty()) {
    rand = world().random().range(0, static_cast<int>(list->size()) - 1);
    gen->placeRoom((*list)[rand], transform().position(), transform().eulerAngles());
  }
  spawn = false;
}

void Dung1Spawner::KillMe() { world().destroy(&gameObject()); }

void Dung1Spawner::onTriggerEnter(qb::Collider& other) {
  if (other.gameObject().tag() != "Spawnpoint") return;
  spawn = false;
  auto* o = other.gameObject().getComponent<Dung1Spawner>();
  // The first callback has cleared its own flag and sees the other's still set; the second finds
  // that one cleared, so only the first starts the routine.
  if (o && o->spawn) startRoutine(FindPlatToPlace(other.gameObject().name()));
}

qb::Routine Dung1Spawner::FindPlatToPlace(std::string otherName) {
  const std::string& own = gameObject().name();
  auto seen = [&](const char* marker) {
    return own.find(marker) != std::string::npos || otherName.find(marker) != std::string::npos;
  };
  if (seen("SP_B")) B = true;
  if (seen("SP_T")) T = true;
  if (seen("SP_L")) L = true;
  if (seen("SP_R")) R = true;
  co_await qb::wait(0.1f);
  if (!Check()) co_return;
  int entry = -1;
  // From clear flags, a point named SP_B meeting SP_L sets B and L and gets entry 0. Two equal
  // markers set one flag, so entry stays -1 and nothing is placed. With three flags the earliest
  // matching test wins.
  if (T && R) entry = 3;
  else if (T && L) entry = 2;
  else if (B && R) entry = 1;
  else if (B && L) entry = 0;
  else if (B && T) entry = 4;
  else if (L && R) entry = 5;
  Dungeon1_Template* gen = dungTemp.get();
  if (entry < 0 || !gen || entry >= static_cast<int>(gen->Com_Room.size())) co_return;
  gen->placeRoom(gen->Com_Room[entry], transform().position(), qb::Vec3(0.0f));
}

bool Dung1Spawner::Check() const {
  const Dungeon1_Template* gen = dungTemp.get();
  const float p = gen ? gen->pitch : 4.0f;
  const qb::Vec3 pos = transform().position();
  // With pitch 4, a point at (4, 0, 0) leaves a zero difference and fails; one at (4, 4, 0) is 16
  // squared units from the nearest cell and passes. The small bound allows for rounding.
  for (const qb::Vec3 q : {qb::Vec3(p, 0, 0), qb::Vec3(-p, 0, 0), qb::Vec3(0, -p, 0), qb::Vec3(0, p, 0)}) {
    const qb::Vec3 d = pos - q;
    if (d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f) return false;
  }
  return true;
}

void Dung1Spawner::registerClass(qb::ComponentRegistry& registry) {
  registry.add<Dung1Spawner>("Dung1Spawner")
      .field("SpawnDirection", &Dung1Spawner::SpawnDirection)
      .field("spawn", &Dung1Spawner::spawn)
      .op("Spawn", &Dung1Spawner::Spawn)
      .op("KillMe", &Dung1Spawner::KillMe);
}

}  // namespace game
