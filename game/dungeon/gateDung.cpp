#include "game/dungeon/gateDung.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/dungeon/GateSlots.h"
#include "game/player/Player.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SaveData.h"
#include "game/settings/SoundIds.h"

namespace game {

void gateDung::start() {
  animator = qb::Handle<qb::Animator>(gameObject().getComponent<qb::Animator>());
  startRoutine(Check());
}

qb::Routine gateDung::Check() {
  for (;;) {
    if (Player* p = Player::Instance.get(); p && animator) {
      const float dx = std::fabs(p->transform().position().x - transform().position().x);
      const bool open = dx < kOpenDistance;
      if (open && !open_) AudioManager::play(sound::GateOpen);
      open_ = open;
      animator->setBool("open", open);
    }
    co_await qb::wait(kCheckInterval);
  }
}

void gateDung::onTriggerEnter(qb::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  const int stage = prefkeys::get(prefkeys::kStage);
  // The character's body and reach area enter in the same step: the second entry must not read
  // the 7 that the first just wrote at stage 6 and carry the run past stage 7 to the boss.
  if (stage == kLastStage && !advanced_) {
    // The boss fight needs the weapons taken in stage 7 too: they are saved on this path as well.
    MyPlayerData data = SaveData::LoadState();
    writeCarriedWeapons(data);
    SaveData::SaveState(data);
    prefkeys::set(prefkeys::kStage, kPastLastStage);
    world().loadScene(kBossScene);
    locker = true;
    return;
  }
  if (locker) return;
  locker = true;
  advanced_ = true;
  MyPlayerData data = SaveData::LoadState();
  writeCarriedWeapons(data);
  SaveData::SaveState(data);
  prefkeys::set(prefkeys::kStage, stage + 1);
  world().loadScene(world().currentScene());
}

void gateDung::registerClass(qb::ComponentRegistry& r) {
  r.add<gateDung>("gateDung").field("animator", &gateDung::animator).field("locker", &gateDung::locker);
}

}  // namespace game
