#include "game/scenes/PlayerComeToMouseWhale.h"

#include "engine/anim/SequencePlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/player/Player.h"
#include "game/scenes/PlayerComeFishStop.h"
#include "game/settings/AudioManager.h"

namespace game {

bool PlayerComeToMouseWhale::TimeToGo() const {
  const qb::GameObject* p = watchedPlayer(Player1);
  return p && p->transform().position().x > kTriggerX;
}

void PlayerComeToMouseWhale::update() {
  Player* controller = Player::Instance.get();
  switch (state_) {
    case State::Waiting: {
      const PlayerComeFishStop* first = playerComeFishStop.get();
      if (!first || !first->AlowGo || !TimeToGo()) return;
      // Remember the run speed to give it back when the whale is done.
      if (controller) heldRunspeed_ = controller->runspeed;
      // The whale's call, played by a marker of the sequence, follows the effects volume.
      if (auto* a = gameObject().getComponent<qb::AudioSource>()) followEffectsVolume(*a);
      if (qb::SequencePlayer* s = playable.get()) s->play();
      state_ = State::Playing;
      [[fallthrough]];
    }
    case State::Playing: {
      if (controller) controller->runspeed = 0.0f;  // held while the whale speaks
      const qb::SequencePlayer* s = playable.get();
      if (s && s->isPlaying()) return;
      if (controller) controller->runspeed = heldRunspeed_;
      state_ = State::Done;
      return;
    }
    case State::Done: return;
  }
}

void PlayerComeToMouseWhale::registerClass(qb::ComponentRegistry& registry) {
  registry.add<PlayerComeToMouseWhale>("PlayerComeToMouseWhale")
      .field("Player1", &PlayerComeToMouseWhale::Player1)
      .field("playable", &PlayerComeToMouseWhale::playable)
      .field("playerComeFishStop", &PlayerComeToMouseWhale::playerComeFishStop);
}

}  // namespace game
