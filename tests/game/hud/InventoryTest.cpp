// The three slots: picking a weapon from the ground into a slot, dropping the one that was there,
// thrown weapons' first fill, reloading bound to the slot, the counters' colours, selecting, the
// blinking of picking mode and the development keys.
#include "tests/game/hud/InventoryFixture.h"
#include "tests/support/ParamNames.h"

#include <cmath>
#include <ostream>

#include "engine/core/Log.h"

namespace game::test {
namespace {

const qb::Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const qb::Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

class Inventory : public InventoryFixture {
 protected:
  void SetUp() override {
    InventoryFixture::SetUp();
    // The scene's first refresh (the stage set-up or the hub makes it) has happened: later
    // picks keep the ammunition they come with.
    inv_->RefreshUi();
  }
};

TEST_F(Inventory, DropIntoOccupiedSlotKeepsTheOldWeaponsAmmunition) {
  auto bow = weapon(1, 3);
  lay(bow);
  ASSERT_TRUE(pick(0));
  EXPECT_EQ(inv_->item[0], bow) << "the world item's own Item goes into the slot";
  EXPECT_TRUE(lying().empty()) << "taking into an empty slot drops nothing";

  auto sword = weapon(7);
  lay(sword);
  ASSERT_TRUE(pick(0));
  EXPECT_EQ(inv_->item[0], sword);
  std::vector<ItemWorld*> left = lying();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]->item, bow) << "the same Item lies at the feet";
  EXPECT_EQ(bow->Ammo, 3);
  EXPECT_NEAR(left[0]->transform().position().x, object().transform().position().x, 0.05f);
  EXPECT_EQ(SaveData::LoadState().MyItemSlot[0], 7);

  // Picked again, into another slot, with the ammunition it had.
  ASSERT_TRUE(pick(1));
  EXPECT_EQ(inv_->item[1], bow);
  EXPECT_EQ(bow->Ammo, 3);
  EXPECT_EQ(inv_->item[0], sword);
  EXPECT_EQ(SaveData::LoadState().MyItemSlot, (std::array<int, 3>{7, 1, 0}));
}

TEST_F(Inventory, ThrownWeaponFillsOnlyAtItsFirstPickUp) {
  auto axe = weapon(32);
  lay(axe);
  ASSERT_TRUE(pick(0));
  EXPECT_EQ(axe->Ammo, axe->maxAmmo());
  EXPECT_TRUE(axe->isPicked);
  EXPECT_EQ(counter(0).text, std::to_string(axe->maxAmmo()));

  inv_->slotGoball(0);
  inv_->AmmoIsGone1();
  EXPECT_EQ(axe->Ammo, axe->maxAmmo() - 1);
  EXPECT_FALSE(inv_->reloading(0)) << "thrown weapons never reload";
  qb::test::runSeconds(world(), 3.0f);
  EXPECT_EQ(axe->Ammo, axe->maxAmmo() - 1);

  // Swapped out for a sword and taken back: the count it had, not a new fill.
  lay(weapon(7));
  ASSERT_TRUE(pick(0));
  ASSERT_TRUE(pick(2));
  EXPECT_EQ(inv_->item[2], axe);
  EXPECT_EQ(axe->Ammo, axe->maxAmmo() - 1);
}

TEST_F(Inventory, RangedWeaponTakenShortReloadsOneUnitPerSpeedWithCounterColours) {
  auto bow = weapon(1, 2);  // 5 shots, 2 s a shot
  lay(bow);
  ASSERT_TRUE(pick(0));
  EXPECT_TRUE(bow->isReload);
  EXPECT_EQ(counter(0).color, kBlack) << "reloading counters are black";
  qb::test::runSeconds(world(), 1.9f);
  EXPECT_EQ(bow->Ammo, 2);
  qb::test::runSeconds(world(), 0.2f);
  EXPECT_EQ(bow->Ammo, 3);
  EXPECT_EQ(counter(0).text, "3");
  qb::test::runSeconds(world(), 4.0f);
  EXPECT_EQ(bow->Ammo, 5);
  EXPECT_FALSE(bow->isReload);
  EXPECT_EQ(counter(0).color, kWhite) << "full counters are white";
  qb::test::runSeconds(world(), 2.5f);
  EXPECT_EQ(bow->Ammo, 5) << "the reload ends when full";
}

TEST_F(Inventory, ReloadFillsWhateverWeaponIsInItsSlot) {
  auto bow = weapon(1, 2);
  lay(bow);
  ASSERT_TRUE(pick(0));
  qb::test::runSeconds(world(), 2.5f);  // one unit in, half-way through the next
  ASSERT_EQ(bow->Ammo, 3);

  auto rifle = weapon(6, 0);  // 4 shots, 3 s a shot
  lay(rifle);
  ASSERT_TRUE(pick(0));
  ASSERT_EQ(inv_->item[0], rifle);
  // The wait under way (the bow's 2 s) ends, then the rifle gets the unit; one routine only,
  // so the slot gains one unit per step.
  qb::test::runSeconds(world(), 1.6f);
  EXPECT_EQ(rifle->Ammo, 1);
  EXPECT_EQ(bow->Ammo, 3) << "the dropped bow no longer fills";
  qb::test::runSeconds(world(), 3.0f);
  EXPECT_EQ(rifle->Ammo, 2);
  qb::test::runSeconds(world(), 6.0f);
  EXPECT_EQ(rifle->Ammo, 4);
  EXPECT_FALSE(rifle->isReload);
  EXPECT_EQ(counter(0).color, kWhite);
  qb::test::runSeconds(world(), 3.5f);
  EXPECT_EQ(rifle->Ammo, 4);
  EXPECT_FALSE(inv_->reloading(0));
}

TEST_F(Inventory, ShotSpendsAmmunitionAndTheEndOfTheReloadClearsTheShotLock) {
  auto bow = weapon(1);
  lay(bow);
  ASSERT_TRUE(pick(0));
  inv_->slotGoball(0);
  bow->Ammo = bow->maxAmmo();
  attack_->LockShot = true;
  inv_->AmmoIsGone1();
  EXPECT_EQ(bow->Ammo, 4);
  EXPECT_EQ(counter(0).text, "4");
  EXPECT_TRUE(inv_->reloading(0));
  inv_->AmmoIsGone1();  // a second shot while reloading starts no second routine
  EXPECT_EQ(bow->Ammo, 3);
  qb::test::runSeconds(world(), 4.1f);
  EXPECT_EQ(bow->Ammo, 5);
  EXPECT_FALSE(attack_->LockShot);
}

struct SelectCase {
  int id;
  bool shoot, melee, count;
};
void PrintTo(const SelectCase& c, std::ostream* os) { *os << "weapon " << c.id; }

class Selecting : public Inventory, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(Selecting, SlotPutsItsItemInHandAndShowsItsButton) {
  const SelectCase& c = GetParam();
  inv_->item[1] = weapon(c.id, 1);
  inv_->slotGoball(1);
  EXPECT_EQ(attack_->ItemToUse, inv_->item[1]) << "the slot's own Item, also when empty";
  EXPECT_EQ(inv_->tempItem, inv_->item[1]);
  EXPECT_EQ(inv_->slotInUse(), 1);
  EXPECT_EQ(shown(inv_->Shoot), c.shoot);
  EXPECT_EQ(shown(inv_->MeleAttack), c.melee);
  if (c.id != 0) {
    EXPECT_EQ(counter(1).gameObject().activeSelf(), c.count);
  }
  EXPECT_FLOAT_EQ(inv_->slot[1]->color.a, 1.0f);
  EXPECT_FLOAT_EQ(inv_->slot[0]->color.a, 0.5f);
  EXPECT_FLOAT_EQ(inv_->slot[2]->color.a, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Selecting,
                         ::testing::Values(SelectCase{1, true, false, true},   // ranged
                                           SelectCase{7, false, true, false},  // melee
                                           SelectCase{32, true, false, true},  // thrown
                                           SelectCase{0, false, false, false}  // empty slot
                                           ),
                         qb::test::ReadableName());

TEST_F(Inventory, PickingBlinksTheSlotsUntilTheWeaponLeavesReach) {
  lay(weapon(7));
  ASSERT_TRUE(stepUntil([&] { return vitals().isItem; }, 50));
  vitals().EnableSellecting();
  ASSERT_TRUE(inv_->isPicking);
  std::vector<float> seen;
  for (int i = 0; i < 13; ++i) {
    seen.push_back(inv_->slot[2]->color.a);
    EXPECT_EQ(inv_->slot[0]->color, inv_->slot[2]->color) << "all three blink together";
    qb::test::runSeconds(world(), 0.1f);
  }
  const float want[] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.5f, 0.6f};
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], want[i], 1e-4f) << "step " << i;
  EXPECT_NEAR(inv_->slot[0]->color.r, 0.8f, 1e-6f) << "the blink keeps slot 0's colour";

  // Walking away ends picking mode: the slots rest at half transparency and a tap selects.
  object().transform().setPosition(qb::Vec3(5.0f, kFeet, 0.0f));
  ASSERT_TRUE(stepUntil([&] { return !inv_->isPicking; }, 20));
  qb::test::runSeconds(world(), 0.3f);
  for (auto& s : inv_->slot) EXPECT_FLOAT_EQ(s->color.a, 0.5f);
  inv_->slotGoball(0);
  EXPECT_TRUE(lying().size() == 1u) << "a tap out of picking mode takes nothing";
}

TEST_F(Inventory, PickingWithTheWeaponGoneDoesNothing) {
  ItemWorld* sword = lay(weapon(7));
  ASSERT_TRUE(stepUntil([&] { return vitals().isItem; }, 50));
  vitals().EnableSellecting();
  sword->Killme();
  inv_->slotGoball(0);
  EXPECT_EQ(inv_->item[0]->ItemID, 0);
  steps();
  inv_->isPicking = true;  // the weapon is gone for good now
  inv_->slotGoball(0);
  EXPECT_EQ(inv_->item[0]->ItemID, 0);
  EXPECT_EQ(SaveData::LoadState().MyItemSlot[0], 0);
}

TEST_F(Inventory, HeldKeysSelectAtEveryPhysicsStepAndFLogsTheSecondSlot) {
  inv_->item[0] = weapon(7);
  inv_->item[1] = weapon(27);
  input().pressKey("2");
  steps();
  EXPECT_EQ(inv_->slotInUse(), 1);
  EXPECT_EQ(attack_->ItemToUse, inv_->item[1]);
  input().releaseKey("2");
  input().pressKey("1");
  steps();
  EXPECT_EQ(inv_->slotInUse(), 0);
  // Still held: slot 0 is selected again at every step, so another choice does not stick.
  inv_->slotGoball(2);
  steps();
  EXPECT_EQ(inv_->slotInUse(), 0);
  input().releaseKey("1");
  steps();
  inv_->slotGoball(2);
  steps();
  EXPECT_EQ(inv_->slotInUse(), 2) << "no key selects the third slot, and none overrides it";

  qb::log::setCapture(true);
  qb::log::takeCaptured();
  input().pressKey("F");
  steps(3);
  const std::string logged = qb::log::takeCaptured();
  qb::log::setCapture(false);
  EXPECT_NE(logged.find("27"), std::string::npos) << logged;
}

TEST_F(Inventory, FirstRefreshOfASceneFillsCarriedWeaponsFromTheSaveRecord) {
  MyPlayerData data = SaveData::LoadState();
  data.MyItemSlot = {1, 7, 32};
  SaveData::SaveState(data);

  qb::GameObject& hud = world().createObject("HUD2");
  auto& fresh = hud.addComponent<UI_Inventory>();
  for (int i = 0; i < 3; ++i) {
    auto& t = world().createObject("T", &hud).addComponent<qb::UiText>();
    t.gameObject().setActive(false);
    fresh.text.emplace_back(&t);
  }
  fresh.RefreshUi();
  EXPECT_EQ(fresh.item[0]->ItemID, 1);
  EXPECT_EQ(fresh.item[0]->Ammo, 5);
  EXPECT_EQ(fresh.item[1]->Ammo, 0) << "melee weapons carry no ammunition";
  EXPECT_EQ(fresh.item[2]->Ammo, 2);
  EXPECT_EQ(fresh.text[0]->text, "5");
  EXPECT_FALSE(fresh.text[1]->gameObject().activeSelf());

  fresh.item[0]->Ammo = 1;
  fresh.RefreshUi();
  EXPECT_EQ(fresh.item[0]->Ammo, 1) << "later refreshes keep the count";
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(Inventory, AReloadCutShortByDeactivationLetsTheSlotReloadAgain) {
  auto bow = weapon(1);
  lay(bow);
  ASSERT_TRUE(pick(0));
  steps(5);
  inv_->slotGoball(0);
  inv_->AmmoIsGone1();
  ASSERT_TRUE(inv_->reloading(0));
  // The HUD goes inactive mid-reload (its routines end), then comes back.
  inv_->gameObject().setActive(false);
  steps(2);
  inv_->gameObject().setActive(true);
  EXPECT_FALSE(inv_->reloading(0)) << "the guard clears with the routine";
  const int left = bow->Ammo;
  inv_->AmmoIsGone1();
  EXPECT_TRUE(inv_->reloading(0)) << "the next shot starts a reload again";
  ASSERT_TRUE(stepUntil([&] { return bow->Ammo == bow->maxAmmo(); }, 2000));
  EXPECT_GT(bow->Ammo, left - 1);
  EXPECT_FALSE(bow->isReload);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(Inventory, HoldingTLogsTheRunsBalanceEveryFrame) {
  MyPlayerData data = SaveData::LoadState();
  data.tempNumberOfDream(4321);
  data.numberOfdream(5555);
  SaveData::SaveState(data);
  qb::log::setCapture(true);
  qb::log::takeCaptured();
  input().pressKey("T");
  steps(3);
  input().releaseKey("T");
  steps(2);
  const std::string logged = qb::log::takeCaptured();
  qb::log::setCapture(false);
  size_t count = 0;
  for (size_t at = logged.find("4321"); at != std::string::npos; at = logged.find("4321", at + 1)) ++count;
  EXPECT_GE(count, 3u) << "a line a frame while held: " << logged;
  EXPECT_LE(count, 4u) << "and none once it is let go";
  EXPECT_EQ(logged.find("5555"), std::string::npos) << "the run's balance, not the bank";
}

}  // namespace
}  // namespace game::test
