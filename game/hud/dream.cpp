/*
 * Launches a currency pickup and banks it on the first touch by the player. start() draws a spin
 * and a push, after which the physics body carries the object. onTriggerEnter() then plays the
 * sound, updates the save record, the run tracker and the HUD, and destroys the object. In
 * practice mode it stops after the sound and the removal.
 */
#include "game/hud/dream.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UiText.h"
#include "game/hud/UI_Inventory.h"
#include "game/player/Player.h"
#include "game/runs/RunTracker.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SaveData.h"
#include "game/settings/SoundIds.h"

namespace game {

void dream::start() {
  rb_ = qb::Handle<qb::Rigidbody>(gameObject().getComponent<qb::Rigidbody>());
  // Where a dream lands decides whether it is reached: the play stream, so a seed replays it.
  qb::Random& rnd = world().random();
  // The draws follow a fixed order (angle, x, y, extra x); reordering them changes what a given
  // seed produces.
  transform().setEulerAngles(qb::Vec3(0.0f, 0.0f, static_cast<float>(rnd.range(0, 359))));
  qb::Vec2 push(static_cast<float>(rnd.range(kPushXLo, kPushXHi)), 0.0f);
  push.y = static_cast<float>(rnd.range(kPushYLo, kPushYHi));
  if (Player* player = Player::Instance.get()) {
    const float px = player->transform().position().x;
    const float x = transform().position().x;
    // With the player to the right, x ends between -40 - 99 = -139 and 39 - 30 = 9, so a slight
    // drift toward the player remains possible. At equal x nothing is added and no number is
    // drawn.
    if (px > x) push.x -= static_cast<float>(rnd.range(kAwayLo, kAwayHi));
    else if (px < x) push.x += static_cast<float>(rnd.range(kAwayLo, kAwayHi));
  }
  if (qb::Rigidbody* body = rb_.get()) body->addForce(push);
}

void dream::onTriggerEnter(qb::Collider& other) {
  if (locker_ || !other.gameObject().compareTag("Player")) return;
  // Set before anything else, so a further trigger call on this object returns at the check above
  // and cannot count it twice.
  locker_ = true;
  AudioManager::play(sound::Dream);
  const UI_Inventory* practice = UI_Inventory::instance.get();
  if (practice && practice->practice) {
    // Practice dreams are for the fun of it: the run's balance is not touched.
    world().destroy(&gameObject());
    return;
  }
  // The record is loaded afresh, changed and saved whole; the counter below shows the same updated
  // number.
  MyPlayerData data = SaveData::LoadState();
  data.tempNumberOfDream(data.tempNumberOfDream() + 1);
  SaveData::SaveState(data);
  if (RunTracker* runs = RunTracker::instance.get()) runs->dreamCollected();
  if (UI_Inventory* inv = UI_Inventory::instance.get())
    if (inv->numberOfDream) inv->numberOfDream->setText(std::to_string(data.tempNumberOfDream()));
  world().destroy(&gameObject());
}

void dream::registerClass(qb::ComponentRegistry& r) { r.add<dream>("dream"); }

}  // namespace game
