#pragma once
// The character's test room (floor, the character from its template) with the enemy, HUD and
// item classes registered, and helpers to raise skeletons from their templates and to count
// what a hit or a death leaves in the world (floating numbers, death pixels).
#include <string>

#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "game/GameRegistration.h"
#include "game/effects/DeathEffect.h"
#include "game/hud/NumDame.h"
#include "game/items/ItemAsset.h"
#include "tests/game/player/PlayerFixture.h"

namespace game::test {

class EnemyFixture : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    auto& reg = qb::ComponentRegistry::global();
    registerGameComponents(reg);
    world().seed(7);
  }

  /// A skeleton from a template with its feet at `feet` (its origin sits as high as the
  /// character's above the feet).
  qb::GameObject& skeletonAt(const std::string& templatePath, qb::Vec2 feet) {
    qb::GameObject* g = world().instantiate(*qb::Template::get(templatePath), qb::Vec3(feet.x, feet.y + kFeet, 0.0f));
    EXPECT_NE(g, nullptr);
    return *g;
  }
  /// A scene registry whose dream is a bare object named "Dream", so drops can be counted.
  void dreamRegistry() {
    qb::GameObject& go = world().createObject("ItemAsset");
    auto& assets = go.addComponent<ItemAsset>();
    assets.dream.path = "test dream";
    assets.dream.tpl = qb::Template::fromJson(qb::Json::parse(R"({"name": "Dream"})"), "test dream");
    ItemAsset::Instance.set(&assets);
  }
  /// Dreams lying in the world.
  size_t dreams() const {
    size_t n = 0;
    for (qb::GameObject* g : host->world().roots())
      if (g->name() == "Dream" && !g->destroyPending()) ++n;
    return n;
  }
  /// Objects of a name in the world (not being removed).
  size_t countNamed(const std::string& name) const {
    size_t n = 0;
    for (qb::GameObject* g : host->world().roots())
      if (g->name() == name && !g->destroyPending()) ++n;
    return n;
  }
  /// The character's solid body collider.
  qb::Collider& bodyCollider() {
    for (auto& c : object().components())
      if (auto* col = dynamic_cast<qb::Collider*>(c.get()); col && !col->isTrigger()) return *col;
    ADD_FAILURE() << "the character has no body collider";
    return *object().getComponent<qb::Collider>();
  }
  size_t numbers() const { return host->world().findObjectsOfType<NumDame>().size(); }
  size_t pixels() const { return host->world().findObjectsOfType<DeathEffect>().size(); }
  /// Runs one-step frames for `seconds` of game time.
  void seconds(double s) { steps(static_cast<int>(s / qb::Time::kFixedStep + 0.5)); }
};

}  // namespace game::test
