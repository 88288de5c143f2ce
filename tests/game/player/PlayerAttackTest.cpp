// The attack controller: releases with the aim stick, shotgun blasts, melee swings and their hit.
#include <algorithm>
#include <cmath>

#include "engine/core/Template.h"
#include "engine/platform/Prefs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/OnScreenButton.h"
#include "game/player/firepoint.h"
#include "tests/game/player/PlayerAttackFixture.h"

namespace game::test {
namespace {

class PlayerAttackTest : public AttackFixture {
 protected:
  // Aims off centre for a few steps, then lets go; returns how many projectiles the release made.
  size_t aimAndRelease(qb::Vec2 dir = {1.0f, 0.0f}) {
    const size_t before = projectiles().size();
    aimStick(dir);
    steps(4);
    aimStick({0.0f, 0.0f});
    steps(3);
    return projectiles().size() - before;
  }
};

TEST_F(PlayerAttackTest, ShotLockStartsClearAndAReleaseFiresOneShotForOneUnit) {
  armed(29, 2);  // a gun: its bullet keeps the muzzle's rotation
  EXPECT_FALSE(attack().LockShot) << "the template leaves the shot lock clear";
  const float aimDeg = 150.0f;
  aimStick({std::cos(glm::radians(aimDeg)), std::sin(glm::radians(aimDeg))});
  steps(4);
  EXPECT_TRUE(attack().Reload) << "moving the stick arms the shot";
  EXPECT_NEAR(attack().tempRotaion, aimDeg, 0.01f);
  EXPECT_TRUE(attack().srShoot->flipY) << "aimed to the left, the weapon is flipped to stay upright";
  EXPECT_TRUE(projectiles().empty()) << "nothing leaves while the stick is held";
  aimStick({0.0f, 0.0f});
  steps(3);
  ASSERT_EQ(projectiles().size(), 1u);
  EXPECT_FALSE(attack().Reload);
  const arrow& a = *projectiles()[0];
  EXPECT_GE(a.atk, 30.0f);
  EXPECT_LE(a.atk, 40.0f) << "the weapon's damage, 30 to 40";
  EXPECT_NEAR(a.transform().eulerAngles().z, aimDeg, 0.01f) << "created with the muzzle's rotation";
  EXPECT_LT(a.rb->velocity().x, 0.0f) << "flying where the stick pointed";
}

// A release that Attack refuses (dodging) or that has nothing to fire (empty magazine) spends
// nothing and disarms, so the stick has to be moved again once firing is possible.
TEST_F(PlayerAttackTest, RefusedReleasesSpendNothingAndNeedTheStickMovedAgain) {
  struct Case {
    const char* what;
    bool dodging;
    int ammo;
  };
  for (const Case c : {Case{"while dodging", true, 5}, Case{"with an empty magazine", false, 0}}) {
    SCOPED_TRACE(c.what);
    host.reset();
    SetUp();
    armed(1, c.ammo);
    player().lockPower2 = c.dodging;
    EXPECT_EQ(aimAndRelease(), 0u);
    EXPECT_FALSE(attack().Reload) << "the release disarmed the shot (or the stick never armed it)";

    // Firing becomes possible; a centred stick still fires nothing.
    player().lockPower2 = false;
    inHand().Ammo = 5;
    steps(5);
    EXPECT_TRUE(projectiles().empty());
    EXPECT_EQ(aimAndRelease(), 1u) << "moving the stick again fires";
  }
}

TEST_F(PlayerAttackTest, ShotgunBlastsReleaseNPlusOnePelletsForOneUnit) {
  struct Case {
    int id;
    int fewest, most;  // n + 1 for n from 3 to 8, and from 5 to 14
    int atkLo, atkHi;  // damage of one pellet
  };
  for (const Case c : {Case{30, 4, 9, 1, 7}, Case{31, 6, 15, 4, 7}}) {
    SCOPED_TRACE(c.id);
    host.reset();
    SetUp();
    armed(c.id, 2);
    int fewest = 1000, most = 0;
    for (int blast = 0; blast < 300; ++blast) {
      inHand().Ammo = 2;
      attack().Attack();
      const auto pellets = projectiles();
      const int n = static_cast<int>(pellets.size());
      fewest = std::min(fewest, n);
      most = std::max(most, n);
      for (arrow* p : pellets) {
        ASSERT_TRUE(p->isShootgun);
        ASSERT_GE(p->atk, c.atkLo);
        ASSERT_LE(p->atk, c.atkHi);
      }
      clearProjectiles();
    }
    EXPECT_EQ(fewest, c.fewest);
    EXPECT_EQ(most, c.most);
  }
}

// The swing lasts 0.5 / speed seconds and its hit lands a third of the way through.
TEST_F(PlayerAttackTest, MeleeSwingTimingFollowsTheWeaponSpeed) {
  struct Case {
    int id;
    float swing;  // seconds
  };
  for (const Case c : {Case{45, 1.0f}, Case{7, 0.25f}}) {
    SCOPED_TRACE(c.id);
    host.reset();
    SetUp();
    armed(c.id, 0);
    DamageDummy& target = dummy({0.35f, 0.2f});
    steps(2);
    ASSERT_TRUE(attack().enemyInCircle);
    const double t0 = world().now();
    attack().Attack();
    EXPECT_TRUE(attack().Atklock);
    EXPECT_EQ(pivot().tag(), "BigRoom");
    attack().MeleAttack();  // a second swing cannot start over the first
    double hitAt = -1.0, endAt = -1.0;
    for (int i = 0; i < 100 && endAt < 0.0; ++i) {
      steps();
      if (hitAt < 0.0 && !target.hits.empty()) hitAt = world().now() - t0;
      if (!attack().Atklock) endAt = world().now() - t0;
    }
    ASSERT_EQ(target.hits.size(), 1u) << "one hit per swing";
    EXPECT_NEAR(hitAt, c.swing / 3.0, 0.025);
    EXPECT_NEAR(endAt, c.swing, 0.025);
    EXPECT_EQ(pivot().tag(), "Untagged");
    EXPECT_GT(target.gameObject().getComponent<qb::Rigidbody>()->velocity().x, 0.0f)
        << "pushed away from the character";
    EXPECT_GT(target.gameObject().getComponent<qb::Rigidbody>()->velocity().y, 0.0f) << "and upward";
  }
}

TEST_F(PlayerAttackTest, AnEnemyThatLeavesTheCircleBeforeTheHitIsNotHit) {
  armed(45, 0);  // the hit lands 1/3 s into the swing
  DamageDummy& target = dummy({0.35f, 0.2f});
  steps(2);
  ASSERT_TRUE(attack().enemyInCircle);
  attack().Attack();
  steps(5);
  target.transform().setPosition(qb::Vec3(3.0f, 0.2f, 0.0f));
  steps(2);
  EXPECT_FALSE(attack().enemyInCircle);
  steps(60);
  EXPECT_TRUE(target.hits.empty());
  EXPECT_FALSE(attack().Atklock) << "the swing still ends";
}

TEST_F(PlayerAttackTest, TheSwingHitsWithTheWeaponSwungEvenIfTheHandChanges) {
  armed(26, 0);  // damage 100
  DamageDummy& target = dummy({0.35f, 0.2f});
  steps(2);
  attack().Attack();
  attack().ItemToUse = std::make_shared<Item>();  // the hand emptied mid-swing
  steps(20);
  ASSERT_EQ(target.hits.size(), 1u);
  EXPECT_EQ(target.hits[0], 100.0f);
}

TEST_F(PlayerAttackTest, KeyQRaisesTheStoredStageEachTime) {
  armed(1, 5);
  ASSERT_NE(world().prefs(), nullptr);
  const int start = world().prefs()->getInt("stage");
  for (int i = 1; i <= 2; ++i) {
    input().pressKey("Q");
    steps();
    input().releaseKey("Q");
    steps(2);
    EXPECT_EQ(world().prefs()->getInt("stage"), start + i);
  }
}

// The HUD's melee button (and its key and pad binding) goes through Attack, so a swing during a
// dodge is refused like any other attack.
TEST_F(PlayerAttackTest, TheMeleeButtonIsRefusedWhileDodging) {
  const qb::Json hud = qb::loadJsonAsset("templates/hud.json");
  const qb::Json* melee = nullptr;
  for (const qb::Json& child : hud["children"])
    if (child.value("name", "") == "Melee") melee = &child;
  ASSERT_NE(melee, nullptr) << "the HUD has no melee button";
  for (const bool dodging : {true, false}) {
    SCOPED_TRACE(dodging ? "dodging" : "standing");
    host.reset();
    SetUp();
    armed(7, 0);
    qb::GameObject* button = world().createFromNode(*melee, "templates/hud.json");
    ASSERT_NE(button, nullptr);
    button->setActive(true);
    steps();
    player().lockPower2 = dodging;
    ASSERT_TRUE(button->getComponent<qb::OnScreenButton>()->press());
    EXPECT_EQ(attack().Atklock, !dodging) << (dodging ? "swung in the middle of a dodge" : "the button did not swing");
  }
}

// The simple shooter: each joystickFire leaves one shot at its fire point's pose; with no shot
// template it fires nothing.
TEST_F(PlayerAttackTest, TheSimpleShooterFiresOneShotAtItsFirePointPerPress) {
  floor();
  qb::GameObject& turret = world().createObject("Turret");
  qb::GameObject& muzzle = world().createObject("Muzzle", &turret);
  muzzle.transform().setLocalPosition(qb::Vec3(1.0f, 2.0f, 0.0f));
  muzzle.transform().setLocalEulerAngles(qb::Vec3(0.0f, 0.0f, 30.0f));
  auto& gun = turret.addComponent<firepoint>();
  gun.joystickFire();
  EXPECT_TRUE(projectiles().empty()) << "fired without a shot template";
  gun.FirePoint = muzzle.handle();
  gun.bullet = qb::TemplateRef{"templates/projectile_0.json", qb::Template::get("templates/projectile_0.json")};
  ASSERT_TRUE(gun.callOperation("joystickFire")) << "joystickFire is not bound by name";
  gun.Shoot();
  const auto shots = projectiles();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_NEAR(shots[0]->transform().position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(shots[0]->transform().position().y, 2.0f, 1e-4f);
  EXPECT_NEAR(shots[0]->transform().eulerAngles().z, 30.0f, 1e-3f);
}

}  // namespace
}  // namespace game::test
