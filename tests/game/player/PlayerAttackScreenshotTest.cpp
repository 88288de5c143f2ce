// The attack controller in the training room, photographed: a bow aimed and its arrow in flight,
// a shotgun blast, and a sword swing striking a target.
#include <cstdio>

#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameRegistration.h"
#include "game/effects/DeathEffect.h"
#include "tests/game/player/PlayerAttackFixture.h"

namespace game::test {
namespace {

class AttackInTrainingRoom : public AttackFixture {
 protected:
  void SetUp() override {
    AttackFixture::SetUp();
    registerGameComponents(qb::ComponentRegistry::global());  // scene 1 holds every kind of game object
    world().sceneList().load();
    world().loadSceneNow(1);
    // The scene's own registry comes with the weapon rack; until then the test brings one.
    if (!ItemAsset::Instance) {
      auto& assets = world().createObject("ItemAsset").addComponent<ItemAsset>();
      assets.Bullet.resize(ItemAsset::kBulletCount);
      for (int kind : {0, 1, 2, 3, 8, 9}) {
        std::string path = "templates/projectile_" + std::to_string(kind) + ".json";
        assets.Bullet[static_cast<size_t>(kind)] = qb::TemplateRef{path, qb::Template::get(path)};
      }
      for (int id = 1; id <= ItemAsset::kWeaponCount; ++id) {
        char name[32];
        std::snprintf(name, sizeof name, "weapons/weapon_%02d", id);
        assets.Weapon.emplace_back(name);
      }
    }
    player_ = world().find("Player");
    ASSERT_NE(player_, nullptr);
    qb::GameObject& canvas = *world().find("HUD");
    qb::GameObject& stick = world().createObject("AimStick", &canvas);
    aim_ = &stick.addComponent<qb::OnScreenJoystick>();
    aim_->stick = "aim";
    attack().joystick = qb::Handle<qb::OnScreenJoystick>(aim_);
    dir_ = qb::test::makeTempDir("attack-room");
    steps(60);
  }
  void hold(int id, int ammo) {
    auto w = std::make_shared<Item>();
    w->ItemID = id;
    w->Ammo = ammo;
    attack().ItemToUse = w;
  }
  void shot(const std::string& name) {
    const std::string p = dir_ + "/" + name + ".png";
    std::string error;
    EXPECT_TRUE(host->render().saveScreenshot(p, &error)) << error;
    std::printf("screenshot %s\n", p.c_str());
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world().tick(1.0f / 60.0f);
  }
  std::string dir_;
};

TEST_F(AttackInTrainingRoom, BowShotgunAndSword) {
  const qb::Vec2 at(player_->transform().position());
  hold(1, 5);
  aimStick({0.94f, 0.34f});
  frames(6);
  ASSERT_TRUE(attack().Reload);
  ASSERT_FALSE(attack().srShoot->sprite().empty()) << "the bow shows while aimed";
  shot("1-bow-aimed");
  aimStick({0.0f, 0.0f});
  frames(12);
  ASSERT_EQ(projectiles().size(), 1u);
  shot("2-arrow-in-flight");
  clearProjectiles();

  hold(30, 2);
  aimStick({1.0f, 0.0f});
  frames(4);
  aimStick({0.0f, 0.0f});
  frames(6);
  EXPECT_GE(projectiles().size(), 4u);
  shot("3-shotgun-blast");
  clearProjectiles();

  DamageDummy& target = dummy({at.x + 0.35f, at.y});
  // A grey block stands in for an enemy: the 2 px square scaled to the dummy's box.
  qb::GameObject& look = world().createObject("DummyLook", &target.gameObject());
  look.transform().setLocalScale(qb::Vec3(6.0f, 9.0f, 1.0f));
  auto& sr = look.addComponent<qb::SpriteRenderer>();
  sr.setSprite("fx/pixel_2");
  sr.color = qb::Color(0.7f, 0.7f, 0.75f, 1.0f);
  frames(3);
  hold(14, 0);
  attack().Attack();
  frames(3);
  EXPECT_EQ(pivot().tag(), "BigRoom");
  shot("4-sword-swing");
  frames(6);
  EXPECT_EQ(target.hits.size(), 1u);
  shot("5-sword-hit-pixels");
}

}  // namespace
}  // namespace game::test
