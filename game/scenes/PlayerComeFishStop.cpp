/*
 * Chains timed steps from a polled arrival: update latches the arrival and schedules PC and
 * LetJump together, and PC in turn schedules playSound. The sound therefore comes 1.5 + 2 = 3.5 s
 * after the arrival, and AlowGo turns true at 20 s. PlayerComeToMouseWhale polls AlowGo and shares
 * watchedPlayer, so both steps choose their player by the same rule.
 */
#include "game/scenes/PlayerComeFishStop.h"

#include "engine/anim/SequencePlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/player/Player.h"
#include "game/settings/AudioManager.h"

namespace game {

qb::GameObject* watchedPlayer(const qb::Handle<qb::GameObject>& set) {
  if (qb::GameObject* g = set.get()) return g;
  if (Player* p = Player::Instance.get()) return &p->gameObject();
  return nullptr;
}

void PlayerComeFishStop::start() { Aus = qb::Handle<qb::AudioSource>(gameObject().getComponent<qb::AudioSource>()); }

void PlayerComeFishStop::update() {
  qb::GameObject* p = watchedPlayer(player);
  if (p && p->transform().position().x >= kTriggerX) playercome = true;
  if (playercome && flag) {
    // Lowered before scheduling, since playercome stays true and the next frame would otherwise
    // queue both calls again.
    flag = false;
    invoke("PC", 1.5f);
    invoke("LetJump", 20.0f);
  }
}

void PlayerComeFishStop::PC() {
  if (qb::SequencePlayer* s = playableDirectors.get()) s->play();
  // When PC is run as an operation before the arrival, this closes the trigger, so update then
  // schedules nothing.
  flag = false;
  invoke("playSound", 2.0f);
}

void PlayerComeFishStop::playSound() {
  if (qb::AudioSource* a = Aus.get()) {
    // Set just before playing, so a volume changed since the scene began still counts.
    followEffectsVolume(*a);
    a->play();
  }
}

void PlayerComeFishStop::LetJump() { AlowGo = true; }

void PlayerComeFishStop::registerClass(qb::ComponentRegistry& registry) {
  registry.add<PlayerComeFishStop>("PlayerComeFishStop")
      .field("playableDirectors", &PlayerComeFishStop::playableDirectors)
      .field("player", &PlayerComeFishStop::player)
      .field("AlowGo", &PlayerComeFishStop::AlowGo)
      .op("PC", &PlayerComeFishStop::PC)
      .op("playSound", &PlayerComeFishStop::playSound)
      .op("LetJump", &PlayerComeFishStop::LetJump);
}

}  // namespace game
