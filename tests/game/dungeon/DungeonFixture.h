#pragma once
// A headless host with every game class registered and a fresh data folder, for the dungeon's
// tests: whole stages through the dungeon scene, or a bare world with a generator and rooms
// placed by hand.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "game/dungeon/Dungeon1_Template.h"
#include "tests/game/HeadlessGame.h"
#include "tests/support/TestSupport.h"

namespace game::test {

class DungeonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = startHeadlessGame("dungeon");
    ASSERT_TRUE(host_);
    world().seed(7);
  }
  void TearDown() override { stopHeadlessGame(host_); }
  qb::World& world() { return host_->world(); }
  qb::EngineHost& host() { return *host_; }
  void runSeconds(double s) { qb::test::runSeconds(world(), s); }

  /// A generator on its own (tagged "room", the scene's lists and furnishings), not yet started.
  Dungeon1_Template& bareGenerator() {
    qb::GameObject* g = world().instantiate("templates/dungeon_generator.json", qb::Vec3(0.0f));
    return *g->getComponent<Dungeon1_Template>();
  }

  std::unique_ptr<qb::EngineHost> host_;
};

}  // namespace game::test
