// What a shot spends through the inventory: one unit per release or blast, nothing for a
// release the attack refuses.
#include "game/hud/UI_Inventory.h"
#include "tests/game/player/PlayerAttackFixture.h"

namespace game::test {
namespace {

class PlayerAttackSpend : public AttackFixture {
 protected:
  /// Armed as usual, with the weapon in hand sitting in the inventory's first slot.
  void armedWithInventory(int id, int ammo) {
    armed(id, ammo);
    auto& inv = world().createObject("Inventory").addComponent<UI_Inventory>();
    inv.playerAttack = qb::Handle<PlayerAttack>(&attack());
    inv.item[0] = attack().ItemToUse;
    attack().uI_Inventory = qb::Handle<UI_Inventory>(&inv);
  }
  size_t release() {
    const size_t before = projectiles().size();
    aimStick({1.0f, 0.0f});
    steps(4);
    aimStick({0.0f, 0.0f});
    steps(3);
    return projectiles().size() - before;
  }
};

TEST_F(PlayerAttackSpend, OneUnitPerShotAndNoneForARefusedRelease) {
  struct Case {
    const char* what;
    int id;
    bool dodging;
    size_t fired;
    int ammoAfter;
  };
  for (const Case c :
       {Case{"bow", 1, false, 1, 4}, Case{"bow while dodging", 1, true, 0, 5}, Case{"shotgun", 30, false, 4, 4}}) {
    SCOPED_TRACE(c.what);
    host.reset();
    SetUp();
    armedWithInventory(c.id, 5);
    player().lockPower2 = c.dodging;
    const size_t fired = release();
    if (c.id == 30) EXPECT_GE(fired, c.fired);
    else EXPECT_EQ(fired, c.fired);
    EXPECT_EQ(inHand().Ammo, c.ammoAfter);
  }
}

}  // namespace
}  // namespace game::test
