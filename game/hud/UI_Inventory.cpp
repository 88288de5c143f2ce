/*
 * Runs the weapon slots, the game over panel and the ways on from it. Slot presses arrive in
 * slotGoball, which puts the slot's weapon in the hand or, while isPicking is set, takes in the
 * one lying in reach. Each shot arrives in AmmoIsGone1, which lowers the count and may start the
 * slot's Reload routine. The slots live both as Item objects and as ids in the save, and RefreshUi
 * copies the ids into the objects. After a death, GameOver reads the stored kReward to choose
 * between the panel and the way home.
 */
#include "game/hud/UI_Inventory.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiWidget.h"
#include "game/hud/MessBox.h"
#include "game/items/ItemWorld.h"
#include "game/items/weaponOnPeaLand.h"
#include "game/player/Player.h"
#include "game/player/PlayerAttack.h"
#include "game/player/PlayerInterac.h"
#include "game/runs/RunTracker.h"
#include "game/settings/Advertise.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SaveData.h"
#include "game/settings/SceneMusic.h"
#include "game/settings/SoundIds.h"

namespace game {

namespace {
// Counter colours: black while the slot reloads, white once it is full.
const qb::Color kReloadingColour(0.0f, 0.0f, 0.0f, 1.0f);
const qb::Color kFullColour(1.0f, 1.0f, 1.0f, 1.0f);

// Only ranged and thrown weapons carry ammunition, so only they get a number and the first fill.
bool counts(const Item& w) {
  const int kind = w.GetTypeWeapon();
  return kind == kWeaponRanged || kind == kWeaponThrown;
}

void setShown(const qb::Handle<qb::GameObject>& go, bool on) {
  if (go) go->setActive(on);
}

void click() {
  if (AudioManager::instance) AudioManager::instance->PlayID(-1);
}
}  // namespace

// Clears a slot's reload mark however its routine ends: filled, or cut short because the HUD was
// deactivated or the scene ended (a mark left set would stop that slot from ever reloading again).
struct ReloadGuard {
  // A handle, because the routine may be torn down after the inventory itself is gone.
  qb::Handle<UI_Inventory> owner;
  size_t slot;
  bool finished = false;
  ~ReloadGuard() {
    UI_Inventory* inv = owner.get();
    if (!inv) return;
    inv->reloadRunning_[slot] = false;
    // Cut short: the weapon left half-filled may start a new reload at its next shot.
    if (!finished && inv->item[slot]) inv->item[slot]->isReload = false;
  }
};

// The slots hold blank Items instead of null, since slotGoball, showCount and Reload use them
// without a null check.
UI_Inventory::UI_Inventory() {
  for (auto& s : item) s = std::make_shared<Item>();
  tempItem = std::make_shared<Item>();
}

void UI_Inventory::awake() {
  instance.set(this);
  // This also sets the player's control mode, so the saved choice takes effect with the HUD.
  SetJumpButton(SaveData::LoadState().isJumpButton);
  for (auto& s : item) s = std::make_shared<Item>();
  tempItem = std::make_shared<Item>();
}

void UI_Inventory::start() {
  // Kept as the place to revive at when the scene names no spawn point.
  if (Player* p = Player::Instance.get()) sceneStart_ = p->transform().position();
}

void UI_Inventory::update() {
  // Development key: the run's balance to the log while "T" is held.
  auto* in = world().subsystem<qb::InputSystem>();
  if (in && in->keyHeld("T")) qb::log::info(SaveData::LoadState().tempNumberOfDream());
}

void UI_Inventory::fixedUpdate() {
  auto* in = world().subsystem<qb::InputSystem>();
  if (!in) return;
  // A held key calls slotGoball at every fixed step, not once per press.
  if (in->keyHeld("1")) slotGoball(0);
  if (in->keyHeld("2")) slotGoball(1);
  if (in->keyHeld("F")) qb::log::info(item[1]->ItemID);
}

// Null when the list is too short or the entry is empty, so callers test the result. Only the
// upper end is checked: i must not be negative.
qb::UiText* UI_Inventory::counter(int i) const {
  return i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)].get() : nullptr;
}

qb::UiImage* UI_Inventory::icon(int i) const {
  return i < static_cast<int>(Icon.size()) ? Icon[static_cast<size_t>(i)].get() : nullptr;
}

void UI_Inventory::showCount(int i, bool on) {
  qb::UiText* t = counter(i);
  if (!t) return;
  if (on) t->setText(std::to_string(item[static_cast<size_t>(i)]->Ammo));
  t->gameObject().setActive(on);
}

void UI_Inventory::showIcon(int i, bool on) {
  qb::UiImage* img = icon(i);
  if (!img) return;
  if (on) img->setSprite(item[static_cast<size_t>(i)]->GetSprite());
  img->gameObject().setActive(on);
}

PlayerAttack* UI_Inventory::attack() {
  // A HUD made before the character cannot name it: find the scene's attack controller.
  if (!playerAttack) playerAttack = qb::Handle<PlayerAttack>(world().findObjectOfType<PlayerAttack>());
  return playerAttack.get();
}

// The hand shares the slot's Item and gets no copy, so ammunition counted in the slot is also what
// the attack controller sees.
void UI_Inventory::putInHand(std::shared_ptr<Item> weapon) {
  if (PlayerAttack* a = attack()) a->ItemToUse = std::move(weapon);
}

void UI_Inventory::clearShotLock() {
  if (PlayerAttack* a = attack()) a->LockShot = false;
}

void UI_Inventory::slotGoball(int i) {
  if (i < 0 || i >= kSlots) return;
  if (isPicking) {
    pickInto(i);
    return;
  }
  const auto& chosen = item[static_cast<size_t>(i)];
  // tempItem remembers the chosen weapon; Reload checks its isReload before it releases the shot
  // lock.
  tempItem = chosen;
  HighLightSlotToUse(i);
  putInHand(chosen);
  switch (chosen->GetTypeWeapon()) {
    case kWeaponRanged:
    case kWeaponThrown:
      SetShootMele(true, false);
      showCount(i, true);
      break;
    case kWeaponMelee:
      SetShootMele(false, true);
      showCount(i, false);
      break;
    // An empty slot lands here, which hides both attack buttons.
    default: SetShootMele(false, false); break;
  }
  // AmmoIsGone1 takes the next shots from this slot.
  slotInUse_ = i;
}

void UI_Inventory::pickInto(int i) {
  // The weapon in reach may have been taken or removed since the contact began.
  ItemWorld* lying = collider ? collider->gameObject().getComponent<ItemWorld>() : nullptr;
  if (!lying || !lying->item || !lying->alive() || lying->gameObject().destroyPending()) return;
  const size_t s = static_cast<size_t>(i);
  std::shared_ptr<Item> incoming = lying->item;

  // An id above 0 means the slot is taken. The old weapon has to be dropped before the line that
  // overwrites the slot, or it would be lost.
  if (item[s]->ItemID > 0) {
    qb::log::info("throwed");
    qb::Vec3 feet = Player::Instance ? Player::Instance->transform().position() : lying->transform().position();
    feet.z = 0.0f;
    ItemWorld::SpawnItemWorld(feet, item[s]);
  }
  item[s] = incoming;
  // The hand is emptied after an exchange, so the player has to choose a slot again before
  // attacking.
  putInHand(std::make_shared<Item>());
  SetShootMele(false, false);

  MyPlayerData data = SaveData::LoadState();
  data.MyItemSlot[s] = incoming->ItemID;
  // Saved before RefreshUi, which reads the ids back from the save and writes them into the items;
  // the other way round, the new weapon would be given the old one's id.
  SaveData::SaveState(data);

  RefreshUi();

  Item& w = *item[s];
  // A ranged weapon picked up part empty goes on loading from the count it has. A full one has its
  // number hidden until slotGoball chooses it.
  if (w.GetTypeWeapon() == kWeaponRanged && w.Ammo < w.maxAmmo()) {
    w.isReload = true;
    startReload(i);
  } else {
    showCount(i, false);
  }
  if (w.GetTypeWeapon() == kWeaponThrown) {
    // A thrown weapon is filled at its first pick only. With isPicked set it keeps what it has, so
    // dropping it and taking it back is no refill.
    if (!w.isPicked) {
      w.Ammo = w.maxAmmo();
      w.isPicked = true;
    }
    showCount(i, true);
  }
  showIcon(i, true);

  lying->Killme();
  if (AudioManager::instance) AudioManager::instance->PlayID(kPickSound);
}

void UI_Inventory::RefreshUi() {
  const MyPlayerData data = SaveData::LoadState();
  for (int i = 0; i < kSlots; ++i) {
    const int id = data.MyItemSlot[static_cast<size_t>(i)];
    // A slot without a saved id is passed over, not cleared: its icon and number stay as they
    // were.
    if (id <= 0) continue;
    Item& w = *item[static_cast<size_t>(i)];
    w.ItemID = id;
    showIcon(i, true);
    if (counts(w)) showCount(i, true);
  }
  if (reloadforfirsttime) ReloadForTheFirstTime();
}

void UI_Inventory::ReloadForTheFirstTime() {
  // Cleared first, because the call to RefreshUi below would otherwise come straight back here
  // without end.
  reloadforfirsttime = false;
  for (int i = 0; i < kSlots; ++i) {
    Item& w = *item[static_cast<size_t>(i)];
    if (!counts(w)) continue;
    w.Ammo = w.maxAmmo();
    showCount(i, true);
  }
  RefreshUi();
}

void UI_Inventory::AmmoIsGone1() {
  const size_t s = static_cast<size_t>(slotInUse_);
  Item& w = *item[s];
  w.Ammo -= 1;
  if (qb::UiText* t = counter(slotInUse_)) t->setText(std::to_string(w.Ammo));
  // A weapon holding 6 of 6 drops to 5 and starts reloading; the next shot makes it 4 and finds
  // isReload set, so no second start is asked for. Thrown weapons never reload.
  if (w.Ammo < w.maxAmmo() && !w.isReload && w.GetTypeWeapon() == kWeaponRanged) {
    w.isReload = true;
    startReload(slotInUse_);
  }
}

void UI_Inventory::startReload(int i) {
  // A routine already running for this slot fills whatever weapon is now in it.
  if (reloadRunning_[static_cast<size_t>(i)]) return;
  startRoutine(Reload(i));
}

// Adds one round per wait until the weapon is full: 3 of 6 takes three waits. Shots fired
// meanwhile lower the same count and simply make it run longer.
qb::Routine UI_Inventory::Reload(int i) {
  const size_t s = static_cast<size_t>(i);
  reloadRunning_[s] = true;
  ReloadGuard guard{qb::Handle<UI_Inventory>(this), s};
  if (qb::UiText* t = counter(i)) t->color = kReloadingColour;
  for (;;) {
    co_await qb::wait(item[s]->GetSpeed());
    // Fetched anew after each wait, because the slot may hold another weapon by then and a
    // reference kept across the wait could point at a freed one.
    Item& w = *item[s];
    w.Ammo += 1;
    if (qb::UiText* t = counter(i)) t->setText(std::to_string(w.Ammo));
    // "Reached" rather than "equal": a weapon exchanged into the slot may already be past it.
    if (w.Ammo >= w.maxAmmo()) {
      w.isReload = false;
      if (qb::UiText* t = counter(i)) t->color = kFullColour;
      // The lock belongs to the weapon in hand. If slot 1 fills up while the chosen weapon in slot
      // 2 still loads, the lock stays. isReload is cleared above first, so a weapon in hand passes
      // its own test.
      if (!tempItem->isReload) clearShotLock();
      guard.finished = true;
      co_return;
    }
  }
}

void UI_Inventory::StartSelecting() { startRoutine(Selecting()); }

// Blinks all slots together in the first slot's colour while isPicking is set; started without it,
// the routine ends at once. It leaves the opacity wherever it stopped, and ResetOpacitySlot puts
// it back.
qb::Routine UI_Inventory::Selecting() {
  qb::Color blink = (!slot.empty() && slot[0]) ? slot[0]->color : qb::Color(1.0f);
  blink.a = kIdleAlpha;
  bool rising = true;
  // Whole tenths, so the ramp lands exactly on 0.5 and 1.0.
  int tenths = 5;
  while (isPicking) {
    blink.a = static_cast<float>(tenths) / 10.0f;
    for (auto& s : slot)
      if (s) s->color = blink;
    // The steps run 0.5, 0.6 up to 1.0, then 0.9 down to 0.5. The turn at the bottom only flips
    // the direction, so 0.5 shows for two intervals and 1.0 for one.
    if (rising && tenths < 10) {
      ++tenths;
    } else {
      rising = false;
      if (tenths > 5) --tenths;
      else rising = true;
    }
    co_await qb::wait(kBlinkInterval);
  }
}

void UI_Inventory::HighLightSlotToUse(int i) {
  // All slots are dimmed first, so at most one stands out.
  ResetOpacitySlot();
  if (i >= 0 && i < static_cast<int>(slot.size()) && slot[static_cast<size_t>(i)])
    slot[static_cast<size_t>(i)]->setAlpha(1.0f);
}

// The first slot's whole colour is copied to the others, so a tint given to one of them alone does
// not survive. Without a first slot nothing changes.
void UI_Inventory::ResetOpacitySlot() {
  if (slot.empty() || !slot[0]) return;
  qb::Color c = slot[0]->color;
  c.a = kIdleAlpha;
  for (auto& s : slot)
    if (s) s->color = c;
}

void UI_Inventory::SetShootMele(bool shoot, bool mele) {
  setShown(Shoot, shoot);
  setShown(MeleAttack, mele);
}

void UI_Inventory::SetPickPower(int pick, int power) {
  setShown(Pickup, pick != 0);
  setShown(Power, power != 0);
}

void UI_Inventory::SetJumpButton(bool on) {
  setShown(JumpButton, on);
  Player::UseSepControll = on;
}

void UI_Inventory::SetInfoItem(qb::Collider* other) { collider = qb::Handle<qb::Collider>(other); }

// Shows the run's own balance, while RefeshNumDreamHome shows the bank that LoadSceen4 pays it
// into.
void UI_Inventory::RefeshNumDreamDung() {
  if (numberOfDream) numberOfDream->setText(std::to_string(SaveData::LoadState().tempNumberOfDream()));
}

void UI_Inventory::RefeshNumDreamHome() {
  if (numberOfDream) numberOfDream->setText(std::to_string(SaveData::LoadState().numberOfdream()));
}

// The delayed call finds GameOver by its registered name, so that operation has to stay in
// registerClass.
void UI_Inventory::EnableGameOver() { invoke("GameOver", kGameOverDelay); }

void UI_Inventory::GameOver() {
  // A practice death settles nothing of the run: an owed continue waits for the run's own.
  if (practice) {
    // The panel says what practice does: one free revive, and a way back to the title.
    if (qb::UiText* t = homeLabel.get()) t->setText(practiceHomeText);
    qb::UiText* revive = continueByVideoLabel.get();
    if (revive) revive->setText(practiceReviveText);
    // The activeSelf test lets the move happen once. Offsets 20 and -20 give 0 at the first death;
    // averaging again at the second would give -10.
    if (qb::UiButton* dreams = continueByDreams.get(); dreams && dreams->gameObject().activeSelf()) {
      dreams->gameObject().setActive(false);
      // The one continue moves to the middle of the two places.
      qb::Transform* button = revive ? revive->transform().parent() : nullptr;
      if (qb::UiWidget* w = button ? button->gameObject().getComponent<qb::UiWidget>() : nullptr)
        w->offset.y = (w->offset.y + dreams->offset.y) / 2.0f;
    }
    setShown(gameOver, true);
    return;
  }
  // kReward tells which continue has been used. With none, the panel shows. After a video continue
  // the promised ad plays now, at the following death, and the run goes home; after one paid in
  // dreams it goes home directly. Both clear the mark, so the next run starts with its continue
  // unused.
  const int reward = prefkeys::get(prefkeys::kReward);
  // With the continue used, this death ends the run.
  if (RunTracker* runs = RunTracker::instance.get(); runs && reward != prefkeys::kRewardNone)
    runs->runEnding(RunEnd::Death);
  if (reward == prefkeys::kRewardVideo) {
    prefkeys::set(prefkeys::kReward, prefkeys::kRewardNone);
    if (Advertise* ad = Advertise::Instance.get()) ad->PlayRewaredVideoAd();
    startRoutine(waitEndAds());
  } else if (reward == prefkeys::kRewardDreams) {
    prefkeys::set(prefkeys::kReward, prefkeys::kRewardNone);
    LoadSceen4();
  } else {
    setShown(gameOver, true);
    showContinuePrice();
    SceneMusic::sting(sound::StingGameOver);
  }
}

// Only colours the button and its labels; MoreLifeUseMoney checks the balance again when it is
// pressed.
void UI_Inventory::showContinuePrice() {
  qb::UiButton* b = continueByDreams.get();
  if (!b) return;
  const bool affordable = SaveData::LoadState().tempNumberOfDream() >= kContinuePrice;
  b->color = affordable ? qb::Color{1.0f, 1.0f, 1.0f, 1.0f} : qb::Color{0.55f, 0.52f, 0.6f, 0.75f};
  for (qb::Transform* ch : b->transform().children())
    if (auto* label = ch->gameObject().getComponent<qb::UiText>())
      label->color = affordable ? qb::Color{1.0f, 1.0f, 1.0f, 1.0f} : qb::Color{0.6f, 0.58f, 0.65f, 1.0f};
}

void UI_Inventory::OneMoreLife() {
  if (practice) {
    click();
    revive();
    return;
  }
  const Advertise* ad = Advertise::Instance.get();
  // Refused once a continue was taken in this scene, or when no ad is ready.
  if (playerBackFromDead || !ad || !ad->PlayeReWaredVideoAdIsReady()) return;
  click();
  // No ad plays here. The mark makes GameOver play it at the next death.
  prefkeys::set(prefkeys::kReward, prefkeys::kRewardVideo);
  playerBackFromDead = true;
  revive();
  setShown(messbox, true);
  if (MessBox* box = MessBox::Instance.get()) box->ShowTextBox(kVideoThanks, kVideoThanksSeconds);
}

void UI_Inventory::MoreLifeUseMoney() {
  if (practice) {
    click();
    revive();
    return;
  }
  MyPlayerData data = SaveData::LoadState();
  qb::log::info(data.tempNumberOfDream());
  // A balance equal to the price is enough and leaves 0.
  if (data.tempNumberOfDream() < kContinuePrice) return;
  data.tempNumberOfDream(data.tempNumberOfDream() - kContinuePrice);
  // Saved before the counter is refreshed, because the refresh reads the balance from the save.
  SaveData::SaveState(data);
  RefeshNumDreamDung();
  click();
  prefkeys::set(prefkeys::kReward, prefkeys::kRewardDreams);
  playerBackFromDead = true;
  revive();
}

qb::Vec3 UI_Inventory::respawnPosition() const {
  if (const qb::GameObject* sp = spawnPointPlayer.get()) return sp->transform().position();
  return sceneStart_;
}

void UI_Inventory::revive() {
  setShown(gameOver, false);
  SceneMusic::resume();
  Player* p = Player::Instance.get();
  if (!p) return;
  // Active first: the healing starts the character's own blinking routine, which an inactive
  // object could not run.
  p->gameObject().setActive(true);
  p->transform().setPosition(respawnPosition());
  // Stops the motion the character had at death, so it does not carry on from the respawn point.
  if (auto* body = p->gameObject().getComponent<qb::Rigidbody>()) body->setVelocity(qb::Vec2(0.0f, 0.0f));
  startRoutine(healPlayer());
  p->Ground = true;
  p->CheckisDodge();
}

// Calls SetHeath in steps until heath reaches maxHeath, so the health fills up gradually. The
// handle is tested again after each wait because the character may be gone by then.
qb::Routine UI_Inventory::healPlayer() {
  PlayerInterac* v = PlayerInterac::Instance.get();
  if (!v) co_return;
  qb::Handle<PlayerInterac> vitals(v);
  v->StartMortal();
  while (vitals && vitals->heath < vitals->maxHeath) {
    vitals->SetHeath(1.0f);
    co_await qb::wait(kHealInterval);
  }
}

qb::Routine UI_Inventory::waitEndAds() {
  // The way home starts before the wait, so a slow or missing ad never holds it up.
  LoadSceen4();
  for (;;) {
    Advertise* ad = Advertise::Instance.get();
    if (ad && ad->rewardVideoIsFinish) {
      // Reset so that this video's end is not taken for the end of a later one.
      ad->rewardVideoIsFinish = false;
      co_return;
    }
    co_await qb::wait(kAdCheckInterval);
  }
}

void UI_Inventory::LoadSceen4() {
  click();
  // The home button and the game over may both ask in one scene: the run's dreams go to the
  // bank once.
  if (goingHome_) return;
  // The run's balance is not zeroed below, so a second pass would pay it again: a bank of 100 and
  // a run of 30 give 130, then 160.
  goingHome_ = true;
  if (practice) {
    // Out of practice: the bank and the run's balance stay exactly as they were.
    world().loadScene(practiceExit);
    return;
  }
  if (RunTracker* runs = RunTracker::instance.get()) runs->runEnding(RunEnd::Home);
  // Loaded after runEnding, so the save below does not put back data from before that call.
  MyPlayerData data = SaveData::LoadState();
  data.numberOfdream(data.numberOfdream() + data.tempNumberOfDream());
  SaveData::SaveState(data);
  world().loadScene(kHubScene);
}

// The operation called Selecting is bound to StartSelecting, the plain method that starts the
// routine of that name.
void UI_Inventory::registerClass(qb::ComponentRegistry& r) {
  r.add<UI_Inventory>("UI_Inventory")
      .field("playerAttack", &UI_Inventory::playerAttack)
      .field("slot", &UI_Inventory::slot)
      .field("Icon", &UI_Inventory::Icon)
      .field("text", &UI_Inventory::text)
      .field("slider", &UI_Inventory::slider)
      .field("numberOfDream", &UI_Inventory::numberOfDream)
      .field("Shoot", &UI_Inventory::Shoot)
      .field("MeleAttack", &UI_Inventory::MeleAttack)
      .field("Pickup", &UI_Inventory::Pickup)
      .field("Power", &UI_Inventory::Power)
      .field("JumpButton", &UI_Inventory::JumpButton)
      .field("gameOver", &UI_Inventory::gameOver)
      .field("messbox", &UI_Inventory::messbox)
      .field("continueByDreams", &UI_Inventory::continueByDreams)
      .field("continueByVideoLabel", &UI_Inventory::continueByVideoLabel)
      .field("homeLabel", &UI_Inventory::homeLabel)
      .field("practiceReviveText", &UI_Inventory::practiceReviveText)
      .field("practiceHomeText", &UI_Inventory::practiceHomeText)
      .field("spawnPointPlayer", &UI_Inventory::spawnPointPlayer)
      .field("practice", &UI_Inventory::practice)
      .field("practiceExit", &UI_Inventory::practiceExit)
      .op("Slot1", &UI_Inventory::Slot1)
      .op("Slot2", &UI_Inventory::Slot2)
      .op("Slot3", &UI_Inventory::Slot3)
      .op("slotGoball", &UI_Inventory::slotGoball)
      .op("RefreshUi", &UI_Inventory::RefreshUi)
      .op("AmmoIsGone1", &UI_Inventory::AmmoIsGone1)
      .op("Selecting", &UI_Inventory::StartSelecting)
      .op("ResetOpacitySlot", &UI_Inventory::ResetOpacitySlot)
      .op("RefeshNumDreamDung", &UI_Inventory::RefeshNumDreamDung)
      .op("RefeshNumDreamHome", &UI_Inventory::RefeshNumDreamHome)
      .op("EnableGameOver", &UI_Inventory::EnableGameOver)
      .op("GameOver", &UI_Inventory::GameOver)
      .op("OneMoreLife", &UI_Inventory::OneMoreLife)
      .op("MoreLifeUseMoney", &UI_Inventory::MoreLifeUseMoney)
      .op("LoadSceen4", &UI_Inventory::LoadSceen4);
}

}  // namespace game
