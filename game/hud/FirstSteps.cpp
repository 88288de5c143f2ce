/*
 * Chooses at most one hint per frame and writes it to the line by the slots or to the general
 * line. Each update first marks finished steps, then lets pick choose by priority, counts the time
 * of passing notes and sets the texts and backdrops. Progress is a bit mask in the preferences,
 * while showing_ carries the last choice into the next frame. The gates and chests that pick
 * measures against come from scan, which runs about once a second.
 */
#include "game/hud/FirstSteps.h"

#include <glm/geometric.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/InputPrompt.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/dungeon/gateDung.h"
#include "game/dungeon/gatePeaLand.h"
#include "game/hud/UI_Inventory.h"
#include "game/hud/UpdateUI.h"
#include "game/hud/chest.h"
#include "game/items/Item.h"
#include "game/player/Player.h"
#include "game/player/PlayerAttack.h"
#include "game/player/PlayerInterac.h"
#include "game/settings/SaveData.h"

namespace game {

namespace {

// One step's wording per kind of device. kLines is indexed by Step, so its entries must keep the
// order of the enum.
struct Lines {
  const char* keyboard;
  const char* pad;
  const char* touch;
};

// Short lines in the game's font; "{name}" is the key or button bound to that action or key, and
// on touch the on-screen button's picture.
constexpr std::array<Lines, FirstSteps::kStepCount> kLines{{
    // A held slot key on a keyboard takes the weapon and puts it in hand at once (the key acts
    // at every step it is held); the third slot's key only takes it.
    {"{1} or {2}: take it in hand  -  {slot3}: into slot 3", "choose a slot ({slot1} {slot2} {slot3})", "tap a slot"},
    {"press its number to hold it", "{slot1} {slot2} {slot3}: hold it", "tap the slot to hold it"},
    {"carry a weapon to open the gate", "carry a weapon to open the gate", "carry a weapon to open the gate"},
    {"{pickup}: the crow sells upgrades for dreams", "{pickup}: the crow sells upgrades for dreams",
     "{pickup}: the crow sells upgrades for dreams"},
    {"break the chest: it holds dreams or a weapon", "break the chest: it holds dreams or a weapon",
     "break the chest: it holds dreams or a weapon"},
    {"dreams buy upgrades and one continue", "dreams buy upgrades and one continue",
     "dreams buy upgrades and one continue"},
    {"the gate leads one stage down", "the gate leads one stage down", "the gate leads one stage down"},
    {"{pickup}: take the weapon", "{pickup}: take the weapon", "{pickup}: take the weapon"},
}};

// Ignores z, so a difference in depth does not count towards kNear.
float distance2d(const qb::Vec3& a, const qb::Vec3& b) { return glm::length(qb::Vec2(a) - qb::Vec2(b)); }

}  // namespace

// A step outside the table, kStepCount included, gives an empty text. Devices other than touch and
// pad get the keyboard wording.
std::string FirstSteps::textFor(Step step, qb::InputSystem::Device device, const qb::Bindings& bindings) {
  if (step < 0 || step >= kStepCount) return {};
  const Lines& l = kLines[static_cast<size_t>(step)];
  switch (device) {
    case qb::InputSystem::Device::Touch: return qb::InputPrompt::fillIcons(l.touch);
    case qb::InputSystem::Device::Pad: return qb::InputPrompt::fillTokens(l.pad, bindings, true);
    default: return qb::InputPrompt::fillTokens(l.keyboard, bindings, false);
  }
}

// The enum value is the bit number, so renumbering steps would change the meaning of stored
// progress. With kPickSlot and kCrow done the value is 1 + 8 = 9, and 9 >> 3 leaves bit 0 set for
// kCrow.
bool FirstSteps::done(Step step) { return (prefkeys::get(kPrefKey) >> step) & 1; }

// Writes only when the bit is new, so update can call this every frame without storing the same
// value again.
void FirstSteps::markDone(Step step) {
  const int v = prefkeys::get(kPrefKey);
  if (!((v >> step) & 1)) prefkeys::set(kPrefKey, v | (1 << step));
}

// A slot counts only with an item whose ItemID is above 0; without an inventory the answer is
// false.
bool FirstSteps::carriesWeapon() const {
  const UI_Inventory* inv = UI_Inventory::instance.get();
  if (!inv) return false;
  for (const auto& it : inv->item)
    if (it && it->ItemID > 0) return true;
  return false;
}

// The order of the tests is the priority: the first step that applies wins, and kStepCount means
// none. It changes no state; update does the marking.
FirstSteps::Step FirstSteps::pick() const {
  const UI_Inventory* inv = UI_Inventory::instance.get();
  const Player* player = Player::Instance.get();
  if (!inv || !player || !player->gameObject().activeInHierarchy()) return kStepCount;
  const qb::Vec3 at = player->transform().position();
  if (inv->isPicking && !done(kPickSlot)) return kPickSlot;
  if (!inv->isPicking && !done(kTakeWeapon) && PlayerInterac::Instance && PlayerInterac::Instance->isItem)
    return kTakeWeapon;
  const PlayerAttack* attack = inv->playerAttack.get();
  const bool inHand = attack && attack->ItemToUse && attack->ItemToUse->ItemID > 0;
  // Waits for kPickSlot, so holding a weapon is explained only after taking one.
  if (!inv->isPicking && done(kPickSlot) && !done(kHoldWeapon) && carriesWeapon() && !inHand) return kHoldWeapon;
  const UpdateUI* shop = UpdateUI::instance.get();
  const bool shopOpen = shop && shop->updateUi && shop->updateUi->activeInHierarchy();
  if (!done(kCrow) && !shopOpen && PlayerInterac::Instance && PlayerInterac::Instance->isNPC) return kCrow;
  for (const auto& h : hubGates_)
    if (const gatePeaLand* g = h.get();
        g && !done(kChainedGate) && g->locker && !carriesWeapon() && distance2d(g->transform().position(), at) < kNear)
      return kChainedGate;
  if (!done(kChest))
    for (const auto& h : chests_)
      if (const chest* c = h.get(); c && !c->opened() && distance2d(c->transform().position(), at) < kNear)
        return kChest;
  // Once begun, the note stays eligible even if the dream count or the scene changes, so it can
  // run its full time. Hints tested earlier can still interrupt it.
  if (!done(kDream) && showing_ == kDream) return kDream;
  if (!done(kDream) && inv->numberOfDream && (world().currentScene() == 5 || world().currentScene() == 6)) {
    // The count is read from the displayed text, where an empty string and "0" both mean no
    // dreams.
    const std::string& n = inv->numberOfDream->text;
    if (!n.empty() && n != "0") return kDream;
  }
  if (!done(kStageGate)) {
    // Walking out of reach does not cut this note short either.
    if (showing_ == kStageGate) return kStageGate;
    for (const auto& h : stageGates_)
      if (const gateDung* g = h.get(); g && distance2d(g->transform().position(), at) < kNear) return kStageGate;
  }
  return kStepCount;
}

void FirstSteps::scan() {
  // The dungeon places its gates and chests a few seconds in: look again now and then, not
  // every frame (a search of the whole world).
  hubGates_.clear();
  // The lists are rebuilt whole, and their handles are tested for null at each use because an
  // object may be gone before the next scan.
  stageGates_.clear();
  chests_.clear();
  for (gatePeaLand* g : world().findObjectsOfType<gatePeaLand>()) hubGates_.emplace_back(g);
  for (gateDung* g : world().findObjectsOfType<gateDung>()) stageGates_.emplace_back(g);
  for (chest* c : world().findObjectsOfType<chest>()) chests_.emplace_back(c);
}

void FirstSteps::update() {
  // Starts at zero, so the first update scans at once.
  scanIn_ -= world().time().unscaledDeltaTime;
  if (scanIn_ <= 0.0f) {
    scan();
    scanIn_ = 1.0f;
  }
  // What is done is settled first, so a step finished this frame is not shown again.
  const UI_Inventory* inv = UI_Inventory::instance.get();
  // Picking shows that the pick-up key is known, even if its hint never appeared.
  if (inv && inv->isPicking) markDone(kTakeWeapon);
  // Picking ends when the weapon leaves reach: taken into a slot, or walked away from.
  if (showing_ == kPickSlot && inv && !inv->isPicking && carriesWeapon()) markDone(kPickSlot);
  // Comes after the kPickSlot test, so a weapon that goes straight into the hand completes both
  // steps in one frame and the hold hint is skipped.
  if (!done(kHoldWeapon) && done(kPickSlot) && inv) {
    const PlayerAttack* attack = inv->playerAttack.get();
    if (attack && attack->ItemToUse && attack->ItemToUse->ItemID > 0) markDone(kHoldWeapon);
  }
  if (const UpdateUI* shop = UpdateUI::instance.get(); shop && shop->updateUi && shop->updateUi->activeInHierarchy())
    markDone(kCrow);
  // Carrying a weapon settles this step even if no chained gate was ever near.
  if (!done(kChainedGate) && carriesWeapon()) markDone(kChainedGate);
  if (!done(kChest))
    for (const auto& h : chests_)
      if (const chest* c = h.get(); c && c->opened()) markDone(kChest);

  const Step now = pick();
  if (now != kStepCount) {
    // The time adds up across interruptions: a note shown for 3 seconds, hidden by another hint
    // and shown for 2 more reaches kNoteSeconds. Only the dream and stage gate notes use it.
    shownFor_[static_cast<size_t>(now)] += world().time().deltaTime;
    if ((now == kDream || now == kStageGate) && shownFor_[static_cast<size_t>(now)] >= kNoteSeconds) markDone(now);
  }
  // A note that ran out just above is hidden in this same frame.
  showing_ = now != kStepCount && done(now) ? kStepCount : now;

  // Without an input system the touch wording and the default bindings are used.
  const qb::InputSystem* in = world().subsystem<qb::InputSystem>();
  const qb::InputSystem::Device device = in ? in->lastDevice() : qb::InputSystem::Device::Touch;
  const std::string text = showing_ == kStepCount
                               ? std::string()
                               : textFor(showing_, device, in ? in->bindings() : qb::Bindings::defaults());
  // One text is filled and the other emptied on each update, so the two lines are not shown
  // together.
  const bool bySlots = showing_ == kPickSlot || showing_ == kHoldWeapon;
  if (qb::UiText* t = slotLine.get()) t->setText(bySlots ? text : std::string());
  if (qb::UiText* t = line.get()) t->setText(bySlots ? std::string() : text);
  // Shown and hidden by colour, not by the active flag: what the player has learnt must not
  // change the state of a seeded run.
  if (qb::UiImage* b = slotBack.get()) b->color.a = bySlots && !text.empty() ? backAlpha : 0.0f;
  // bySlots is also false when no step shows, so the text must be tested too.
  if (qb::UiImage* b = lineBack.get()) b->color.a = !bySlots && !text.empty() ? backAlpha : 0.0f;
}

// Only scene references and the backdrop opacity are registered; lists and timers start afresh
// with each component.
void FirstSteps::registerClass(qb::ComponentRegistry& r) {
  r.add<FirstSteps>("FirstSteps")
      .field("slotLine", &FirstSteps::slotLine)
      .field("line", &FirstSteps::line)
      .field("slotBack", &FirstSteps::slotBack)
      .field("lineBack", &FirstSteps::lineBack)
      .field("backAlpha", &FirstSteps::backAlpha);
}

}  // namespace game
