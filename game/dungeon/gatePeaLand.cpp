#include "game/dungeon/gatePeaLand.h"

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/dungeon/GateSlots.h"
#include "game/hud/ContinueState.h"
#include "game/player/Player.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SaveData.h"
#include "game/settings/SoundIds.h"

namespace game {

void gatePeaLand::start() {
  animator = qb::Handle<qb::Animator>(gameObject().getComponent<qb::Animator>());
  startRoutine(settleOwedContinue());
}

qb::Routine gatePeaLand::settleOwedContinue() {
  // The hub holds no enemies: a video the last run still owes plays here, as soon as one is
  // ready, never over the next run.
  while (!settleOutstandingContinue()) co_await qb::nextFrame();
}

void gatePeaLand::fixedUpdate() {
  if (animator) {
    const Player* p = Player::Instance.get();
    const bool open = p && p->transform().position().x > kOpenX && !locker;
    if (open && !open_) AudioManager::play(sound::GateOpen);
    open_ = open;
    animator->setBool("open", open);
  }
  if (locker && carriesWeapon()) {
    locker = false;
    if (qb::GameObject* c = chain.get()) world().destroy(c);
  }
}

void gatePeaLand::onTriggerEnter(qb::Collider& other) {
  if (locker || started_ || !other.gameObject().compareTag("Player")) return;
  started_ = true;
  // A continue the last run never settled would otherwise take this run's away; a video still
  // owed (none was ready in the hub) is let go rather than played over the first stage.
  settleOutstandingContinue(true);
  MyPlayerData data = SaveData::LoadState();
  data.tempNumberOfDream(0);
  writeCarriedWeapons(data);
  SaveData::SaveState(data);
  prefkeys::set(prefkeys::kStage, 1);
  world().loadScene(kDungeonScene);
}

void gatePeaLand::registerClass(qb::ComponentRegistry& r) {
  r.add<gatePeaLand>("gatePeaLand")
      .field("animator", &gatePeaLand::animator)
      .field("locker", &gatePeaLand::locker)
      .field("chain", &gatePeaLand::chain);
}

}  // namespace game
