#pragma once
// The character's world plus what fighting needs: the attack and projectile classes, a scene
// registry holding the projectile templates, the aim stick, and target dummies that record the
// damage they take.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameRegistration.h"
#include "game/enemies/IDamageable.h"
#include "game/items/ItemAsset.h"
#include "game/items/arrow.h"
#include "game/player/PlayerAttack.h"
#include "tests/game/player/PlayerFixture.h"

namespace game::test {

inline constexpr int kEnemyLayer = 9;

/// Takes damage and remembers every amount.
class DamageDummy : public qb::Component, public IDamageable {
 public:
  std::vector<float> hits;
  void Damage(float dame) override { hits.push_back(dame); }
};

class AttackFixture : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    registerGameComponents(qb::ComponentRegistry::global());
    qb::GameObject& reg = world().createObject("ItemAsset");
    auto& assets = reg.addComponent<ItemAsset>();
    assets.Bullet.resize(ItemAsset::kBulletCount);
    for (int kind = 0; kind < ItemAsset::kBulletCount; ++kind) {
      std::string path = "templates/projectile_" + std::to_string(kind) + ".json";
      assets.Bullet[static_cast<size_t>(kind)] = qb::TemplateRef{path, qb::Template::get(path)};
    }
  }

  /// A projectile of a kind at a point, facing `deg`, with a damage.
  arrow& shot(int kind, qb::Vec2 at, float deg, float atk = 20.0f, bool pellet = false) {
    auto tpl = qb::Template::get("templates/projectile_" + std::to_string(kind) + ".json");
    qb::GameObject* g = world().instantiate(*tpl, qb::Vec3(at, 0.0f), qb::Vec3(0.0f, 0.0f, deg));
    auto* a = g->getComponent<arrow>();
    a->atk = atk;
    a->isShootgun = pellet;
    return *a;
  }

  /// A target tagged "Enemy": a box of `size` centred at `at`, with a floating dynamic body.
  DamageDummy& dummy(qb::Vec2 at, qb::Vec2 size = {0.3f, 0.45f}, const std::string& name = "Dummy") {
    qb::GameObject& g = world().createObject(name);
    g.transform().setPosition(qb::Vec3(at, 0.0f));
    g.setTag("Enemy");
    g.setLayer(kEnemyLayer);
    auto& rb = g.addComponent<qb::Rigidbody>();
    rb.setGravityScale(0.0f);
    g.addComponent<qb::BoxCollider>().setSize(size);
    return g.addComponent<DamageDummy>();
  }

  /// The character standing on a floor with the aim stick wired in and a weapon in hand.
  void armed(int weaponId, int ammo) {
    floor();
    character({0.0f, 0.0f});
    settle();
    qb::GameObject& canvas = world().createObject("HUD");
    canvas.addComponent<qb::UiCanvas>();
    qb::GameObject& stick = world().createObject("AimStick", &canvas);
    aim_ = &stick.addComponent<qb::OnScreenJoystick>();
    aim_->stick = "aim";
    aim_->deadZone = 0.0f;
    attack().joystick = qb::Handle<qb::OnScreenJoystick>(aim_);
    auto weapon = std::make_shared<Item>();
    weapon->ItemID = weaponId;
    weapon->Ammo = ammo;
    attack().ItemToUse = weapon;
  }

  PlayerAttack& attack() {
    return *object().transform().find("WeaponPivot")->gameObject().getComponent<PlayerAttack>();
  }
  qb::GameObject& pivot() { return attack().gameObject(); }
  Item& inHand() { return *attack().ItemToUse; }
  void aimStick(qb::Vec2 v) { input().setStick("aim", v); }

  /// The live projectiles, in creation order.
  std::vector<arrow*> projectiles() {
    std::vector<arrow*> out;
    for (arrow* a : world().findObjectsOfType<arrow>())
      if (!a->gameObject().destroyPending()) out.push_back(a);
    return out;
  }
  /// Removes every projectile at the end of the next frame.
  void clearProjectiles() {
    for (arrow* a : projectiles()) world().destroy(&a->gameObject());
    steps();
  }

  qb::OnScreenJoystick* aim_ = nullptr;
};

}  // namespace game::test
