#pragma once
// A headless world with every engine module, as the game runs, for the effects and HUD tests:
// the game's effects and HUD classes registered, a fresh data folder, a seeded world, and a
// stand-in for the player (a bare object carrying a Player whose own calls are switched off, so
// it stays where the test puts it).
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "game/GameRegistration.h"
#include "game/player/Player.h"
#include "tests/support/TestSupport.h"

namespace game::test {

class GameScene : public ::testing::Test {
 protected:
  void SetUp() override {
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    auto& reg = qb::ComponentRegistry::global();
    registerGameComponents(reg);
    qb::EngineOptions o;
    o.dataDir = qb::test::makeTempDir("game-scene");
    host_ = std::make_unique<qb::EngineHost>(o);
    ASSERT_TRUE(host_->ok()) << host_->error();
    world().seed(11);
  }
  void TearDown() override {
    if (host_) host_->world().clear();
    host_.reset();
  }
  qb::World& world() { return host_->world(); }
  qb::EngineHost& host() { return *host_; }

  /// A player standing at `pos` (world units).
  Player& placePlayer(qb::Vec3 pos) {
    qb::GameObject& go = world().createObject("Player");
    go.transform().setPosition(pos);
    Player& p = go.addComponent<Player>();
    p.setEnabled(false);
    return p;
  }
  /// One frame holding exactly one physics step.
  void step() { world().tick(0.021f); }

  std::unique_ptr<qb::EngineHost> host_;
};

}  // namespace game::test
