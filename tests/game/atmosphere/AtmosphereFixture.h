#pragma once
// A headless world as the game runs it (every engine module, every game class, a fresh data
// folder and a seeded world), with the process-wide settings put back to their first-launch
// state before each test, and a stand-in player whose own calls are off so it stays where the
// test puts it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/AppSettings.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/CameraShake.h"
#include "game/GameRegistration.h"
#include "game/player/Player.h"
#include "game/settings/AudioManager.h"
#include "game/settings/GameManager.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game::test {

class AtmosphereFixture : public ::testing::Test {
 protected:
  void SetUp() override { start(0, 0); }
  /// Builds the world on a screen of `width` x `height` pixels (0: the render settings' size).
  void start(int width, int height) {
    if (host_) {
      host_->world().clear();
      host_.reset();
    }
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    registerGameComponents(qb::ComponentRegistry::global());
    qb::AppSettings::get() = qb::AppSettings{};
    GameManager::is60FPS = true;
    GameManager::isFPSdebug = false;
    GameManager::isJumpButton = true;
    GameManager::shakeStrength = 1.0f;
    GameManager::fewerFlashes = false;
    GameManager::fullscreen = false;
    GameManager::wholeNumberScaling = true;
    qb::CameraShake::strength = 1.0f;
    qb::EngineOptions o;
    o.width = width;
    o.height = height;
    o.dataDir = qb::test::makeTempDir("atmosphere");
    qb::setPersistentDataPath(o.dataDir);
    host_ = std::make_unique<qb::EngineHost>(o);
    ASSERT_TRUE(host_->ok()) << host_->error();
    world().seed(5);
  }
  void TearDown() override {
    if (host_) host_->world().clear();
    host_.reset();
    SaveData::waitForSaves();
    qb::setPersistentDataPath("");
  }
  qb::World& world() { return host_->world(); }
  qb::GameObject* spawn(const std::string& tpl, qb::Vec3 at = qb::Vec3(0.0f)) {
    qb::GameObject* go = world().instantiate(tpl, at);
    EXPECT_NE(go, nullptr) << tpl;
    return go;
  }
  /// A player standing at `pos` (world units), its own calls off.
  Player& placePlayer(qb::Vec3 pos) {
    qb::GameObject& go = world().createObject("Player");
    go.transform().setPosition(pos);
    Player& p = go.addComponent<Player>();
    p.setEnabled(false);
    return p;
  }
  void frames(int n, float dt = 1.0f / 60.0f) { qb::test::runFrames(world(), n, dt); }
  void seconds(double s, float dt = 1.0f / 60.0f) { qb::test::runSeconds(world(), s, dt); }

  std::unique_ptr<qb::EngineHost> host_;
};

}  // namespace game::test
