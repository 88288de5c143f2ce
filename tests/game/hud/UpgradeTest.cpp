// The upgrade panel: opened by the pick-up button beside the crow merchant; the price or MAX per
// slot; a purchase with the balance exactly the price and one below it, in the hub (the bank)
// and in the dungeon (the run's dreams), each panel leaving the other balance alone; the last
// step of a chain showing MAX at once; an empty slot's button doing nothing.
#include "engine/core/Log.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/hud/UpdateUI.h"
#include "tests/game/hud/RunFixture.h"

namespace game::test {
namespace {

// Slots are numbered from 0 in the helpers' arguments but from 1 in the panel's object names, so
// index 0 is "Slot1".
class Upgrade : public RunFixture {
 protected:
  // Balances must be stored before this call, because the panel is opened on the save as it
  // stands. A failed ASSERT here ends only open(), not the test that called it.
  void open(bool dungeon, std::array<int, 3> slots) {
    add(std::string(R"({"template": "templates/upgrade_panel.json", "set": {"UpdateUI.isdung": )") +
        (dungeon ? "true" : "false") + "}}");
    add(R"({"template": "templates/clow.json", "position": [2.0, 0.1]})");
    // Only the slots of the loaded save are changed, so balances set just before survive the
    // write. The inventory is refreshed afterwards, once the new slots are stored.
    MyPlayerData d = save();
    d.MyItemSlot = slots;
    SaveData::SaveState(d);
    inv().RefreshUi();
    run(0.5);
    // This puts the character 0.1 to the right of the merchant and 0.2 above it. The short run
    // then gives the world time to notice that the two are in reach.
    player().transform().setPosition(qb::Vec3(2.1f, 0.3f, 0.0f));
    run(0.2);
    ASSERT_TRUE(vitals().isNPC) << "the merchant is in reach";
    ASSERT_TRUE(world().find("HUD/Pickup")) << "the pick-up button shows beside it";
    vitals().EnableSellecting();
    ASSERT_TRUE(shown("UpgradePanel/Panel"));
  }
  std::string price(int i) {
    return world()
        .find("UpgradePanel/Panel/Card/Slot" + std::to_string(i + 1) + "/Price")
        ->getComponent<qb::UiText>()
        ->text;
  }
  bool icon(int i) { return shown("UpgradePanel/Panel/Card/Slot" + std::to_string(i + 1) + "/Icon"); }
  // True means the button took the click, not that anything was bought: the tests expect true with
  // 14 dreams against a price of 15 as well.
  bool buy(int i) { return click("UpgradePanel/Panel/Card/Slot" + std::to_string(i + 1) + "/Buy"); }
};

TEST_F(Upgrade, APurchaseNeedsTheWholePriceAndSpendsOnlyItsOwnBalance) {
  struct Case {
    bool dungeon;
    int balance;
    bool bought;
  } cases[] = {{false, 15, true}, {false, 14, false}, {true, 15, true}, {true, 14, false}};
  for (const Case& c : cases) {
    // Each case starts from a rebuilt world, so weapon 4 bought in one case can't carry over into
    // the next.
    teardown();
    build("house", c.dungeon ? 5 : 4);
    // 33 is above the price of 15 on purpose. With 14 in the right balance, a panel that looked at
    // the other one would wrongly sell.
    const int other = 33;
    // The first argument is the run's dreams and the second the bank, so the balance under test
    // swaps places with the case.
    if (c.dungeon) setDreams(c.balance, other);
    else setDreams(other, c.balance);
    open(c.dungeon, {2, 0, 0});
    EXPECT_EQ(price(0), "X15") << "weapon 2 upgrades for 15";
    ASSERT_TRUE(buy(0));
    const MyPlayerData d = save();
    const int spent = c.dungeon ? d.tempNumberOfDream() : d.numberOfdream();
    const int untouched = c.dungeon ? d.numberOfdream() : d.tempNumberOfDream();
    EXPECT_EQ(spent, c.bought ? 0 : c.balance) << (c.dungeon ? "dungeon " : "hub ") << c.balance;
    EXPECT_EQ(untouched, other) << "the other balance is never touched";
    EXPECT_EQ(d.MyItemSlot[0], c.bought ? 4 : 2);
    // The save and the live inventory are checked separately, since a purchase has to change both.
    EXPECT_EQ(inv().item[0]->ItemID, c.bought ? 4 : 2) << "the slot holds the new weapon";
    if (c.bought) {
      EXPECT_EQ(inv().numberOfDream->text, "0") << "the counter follows the balance spent";
    }
    // After a purchase the label already offers the next step, from 4 to 5 for 25. After a refusal
    // it still shows the old 15.
    EXPECT_EQ(price(0), c.bought ? "X25" : "X15");
  }
}

TEST_F(Upgrade, TheLastStepShowsMaxAndAnEmptySlotBuysNothing) {
  // A bank of 100 covers every price met here, so a press that buys nothing can't be put down to a
  // short balance.
  setDreams(0, 100);
  open(false, {4, 0, 26});
  EXPECT_EQ(price(0), "X25");
  EXPECT_TRUE(icon(0));
  EXPECT_EQ(price(1), "MAX") << "an empty slot";
  EXPECT_FALSE(icon(1)) << "with no picture";
  EXPECT_EQ(price(2), "MAX") << "26 is the end of its chain";
  buy(1);
  buy(2);
  EXPECT_EQ(save().numberOfdream(), 100);
  EXPECT_EQ(save().MyItemSlot, (std::array<int, 3>{4, 0, 26}));
  ASSERT_TRUE(buy(0));
  EXPECT_EQ(save().MyItemSlot[0], 5);
  EXPECT_EQ(price(0), "MAX") << "the last upgrade shows MAX at once";
  EXPECT_EQ(save().numberOfdream(), 75);
  // Weapon 5 has no further step, so this press must leave 100 - 25 = 75 as it is.
  buy(0);
  EXPECT_EQ(save().numberOfdream(), 75);
  ASSERT_TRUE(click("UpgradePanel/Panel/Card/Close"));
  EXPECT_FALSE(shown("UpgradePanel/Panel"));
}

// What the panel adds for the player: what each weapon is and does now and after, a refusal
// that says so, and the new picture coming in.
TEST_F(Upgrade, ThePanelNamesEachWeaponItsDamageAndSaysWhenTheBalanceIsShort) {
  setDreams(0, 14);
  open(false, {2, 0, 26});
  auto text = [&](int i, const char* what) {
    return world()
        .find("UpgradePanel/Panel/Card/Slot" + std::to_string(i + 1) + "/" + what)
        ->getComponent<qb::UiText>()
        ->text;
  };
  // The expected damage is worked out from the catalogue, so a change of its numbers doesn't break
  // this test.
  const Item mallet = [] {
    Item w;
    w.ItemID = 2;
    return w;
  }();
  const Item mace = [] {
    Item w;
    w.ItemID = 4;
    return w;
  }();
  // A weapon whose two ends are equal shows one number. By the table in ItemTest.cpp, 2 and 4
  // would read "DMG 8-10 > 10-19".
  auto range = [](const Item& w) {
    auto [lo, hi] = w.atkRange();
    return lo == hi ? std::to_string(lo) : std::to_string(lo) + "-" + std::to_string(hi);
  };
  EXPECT_EQ(text(0, "Name"), "wood mallet");
  EXPECT_EQ(text(0, "Damage"), "DMG " + range(mallet) + " > " + range(mace));
  EXPECT_EQ(text(1, "Name"), "") << "an empty slot shows no name";
  EXPECT_EQ(text(2, "Damage").find(">"), std::string::npos) << "the end of a chain has no after";

  qb::log::setCapture(true);
  // Text captured so far is thrown away, so the sound names searched for below can come only from
  // this press.
  qb::log::takeCaptured();
  auto* price = world().find("UpgradePanel/Panel/Card/Slot1/Price");
  ASSERT_TRUE(buy(0));
  // The check falls in the middle of the shake; 0.5 s later the label must be back at exactly 0.
  run(0.1);
  EXPECT_NE(price->transform().localPosition().x, 0.0f) << "the price shakes";
  const std::string said = qb::log::takeCaptured();
  EXPECT_NE(said.find("axe_stick"), std::string::npos) << "a short dull sound";
  EXPECT_EQ(said.find("upgrade"), std::string::npos) << "never the purchase sound";
  run(0.5);
  EXPECT_EQ(price->transform().localPosition().x, 0.0f) << "and settles";
  EXPECT_EQ(save().numberOfdream(), 14) << "the press itself does nothing";

  // The panel stays open while the balance rises from 14 to 15, so the press must go by the
  // current balance and not by the one at opening.
  setDreams(0, 15);
  ASSERT_TRUE(buy(0));
  auto* icon = world().find("UpgradePanel/Panel/Card/Slot1/Icon");
  // No time has run since the click, so the picture must change at once and not at the end of the
  // hop.
  EXPECT_EQ(icon->getComponent<qb::UiImage>()->sprite.text(), mace.GetSprite().text()) << "the new weapon's picture";
  run(0.1);
  EXPECT_GT(icon->transform().localPosition().y, 0.0f) << "it hops in";
  run(0.6);
  EXPECT_EQ(icon->transform().localPosition().y, 0.0f);
  EXPECT_EQ(text(0, "Name"), "iron mace");
  qb::log::setCapture(false);
}

}  // namespace
}  // namespace game::test
