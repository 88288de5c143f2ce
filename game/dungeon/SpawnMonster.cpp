#include "game/dungeon/SpawnMonster.h"

#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/dungeon/Dungeon1_Template.h"
#include "game/items/ItemAsset.h"

namespace game {

void SpawnMonster::start() {
  Dungeon1_Template* gen = Dungeon1_Template::instance.get();
  ItemAsset* assets = ItemAsset::Instance.get();
  if (!gen || !assets) return;
  // Index 2 on the first draw leaves the spot empty; the second draw picks the monster. A named
  // monster takes no draw, so the stage's other spots draw as they would without it; but only a
  // stage that has that kind at all keeps it (a weight above 0), elsewhere the spot draws too.
  const std::vector<int>& weights = gen->monsterListRate;
  const bool named = fixedMonster >= 0 && fixedMonster < static_cast<int>(weights.size()) &&
                     weights[static_cast<size_t>(fixedMonster)] > 0;
  if (!named && gen->getIDMonster() == 2) {
    gen->noteMonster(-1);
    world().destroy(&gameObject());
    return;
  }
  const int k = named ? fixedMonster : gen->getIDMonster();
  if (k < 0 || k >= static_cast<int>(assets->Monster.size()) || !assets->Monster[k]) {
    qb::log::error("monster spawn point '", gameObject().name(), "': no monster template ", k, " in the registry");
    return;
  }
  qb::GameObject* m = world().instantiate(*assets->Monster[k].get(), transform().position());
  if (!m) return;
  monster = m->handle();
  m->setActive(false);
  gen->noteMonster(k, qb::Vec2(transform().position().x, transform().position().y));
}

void SpawnMonster::onTriggerStay(qb::Collider& other) {
  qb::GameObject* m = monster.get();
  if (!m || m->destroyPending()) {
    world().destroy(&gameObject());
    return;
  }
  if (other.gameObject().name() != "Eye") return;
  m->setActive(true);
  transform().setPosition(m->transform().position());
}

void SpawnMonster::onTriggerExit(qb::Collider& other) {
  qb::GameObject* m = monster.get();
  if (m && other.gameObject().name() == "Eye") m->setActive(false);
}

void SpawnMonster::onDestroy() {
  // A spot removed with its room (a room that landed on an older one) takes its sleeping
  // monster along; otherwise the monster would sleep there, unseen, for the whole stage.
  qb::GameObject* m = monster.get();
  if (m && !m->activeSelf() && !m->destroyPending()) world().destroy(m);
}

void SpawnMonster::registerClass(qb::ComponentRegistry& registry) {
  registry.add<SpawnMonster>("SpawnMonster").field("fixedMonster", &SpawnMonster::fixedMonster);
}

}  // namespace game
