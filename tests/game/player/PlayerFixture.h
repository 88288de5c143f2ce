#pragma once
// A headless world with every engine module, the character's classes and a few helpers to build
// small rooms around the character from its template.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/UiCanvas.h"
#include "game/GameRegistration.h"
#include "game/player/CharacterController2D.h"
#include "game/player/Player.h"
#include "game/player/PlayerInterac.h"
#include "tests/support/TestSupport.h"

namespace game::test {

inline constexpr int kTerrain = 1;
inline constexpr int kPlatform = 3;
inline constexpr int kItemLayer = 7;

class PlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    registerGameComponents(qb::ComponentRegistry::global());
    qb::EngineOptions o;
    o.dataDir = qb::test::makeTempDir("player");
    host = std::make_unique<qb::EngineHost>(o);
    ASSERT_TRUE(host->ok()) << host->error();
    Player::UseSepControll = false;
  }
  void TearDown() override {
    host.reset();
    Player::UseSepControll = false;
  }

  qb::World& world() { return host->world(); }
  qb::InputSystem& input() { return host->input(); }
  qb::PhysicsWorld& physics() { return host->physics(); }

  /// Runs `n` frames of exactly one physics step each.
  void steps(int n = 1) {
    for (int i = 0; i < n; ++i) world().tick(qb::Time::kFixedStep);
  }
  /// Runs one-step frames until `done` holds or `limit` steps have passed; true when it held.
  template <class F>
  bool stepUntil(F done, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      steps();
    }
    return done();
  }

  /// A static box (centre, full size in world units) on a layer, with a tag.
  qb::GameObject& block(const std::string& name, qb::Vec2 centre, qb::Vec2 size, int layer = kTerrain,
                        const std::string& tag = "Untagged") {
    qb::GameObject& g = world().createObject(name);
    g.transform().setPosition(qb::Vec3(centre, 0.0f));
    g.setLayer(layer);
    g.setTag(tag);
    g.addComponent<qb::BoxCollider>().setSize(size);
    return g;
  }
  /// A floor whose top is at y = 0, from x = -20 to 20.
  qb::GameObject& floor() { return block("Floor", {0.0f, -0.5f}, {40.0f, 1.0f}); }

  /// The character from its template with its feet at `feet`, facing as `euler` says.
  qb::GameObject& character(qb::Vec2 feet = {0.0f, 0.0f}, qb::Vec3 euler = qb::Vec3(0.0f)) {
    auto tpl = qb::Template::get("templates/player.json");
    qb::GameObject* g = world().instantiate(*tpl, qb::Vec3(feet.x, feet.y + kFeet, 0.0f), euler);
    EXPECT_NE(g, nullptr);
    player_ = g;
    return *g;
  }
  /// The movement joystick on a canvas, wired into the character.
  qb::OnScreenJoystick& joystick() {
    qb::GameObject& canvas = world().createObject("HUD");
    canvas.addComponent<qb::UiCanvas>();
    qb::GameObject& stick = world().createObject("MoveStick", &canvas);
    auto& j = stick.addComponent<qb::OnScreenJoystick>();
    j.stick = "move";
    if (player_) player().joystick = qb::Handle<qb::OnScreenJoystick>(&j);
    return j;
  }
  /// Lets the character come to rest on the ground under it.
  void settle() {
    ASSERT_TRUE(stepUntil([&] { return mover().MyGround && mover().m_Grounded; }, 100))
        << "the character never came to rest on the ground";
    steps();
  }

  Player& player() { return *player_->getComponent<Player>(); }
  CharacterController2D& mover() { return *player_->getComponent<CharacterController2D>(); }
  PlayerInterac& vitals() { return *player_->getComponent<PlayerInterac>(); }
  qb::Rigidbody& body() { return *player_->getComponent<qb::Rigidbody>(); }
  qb::GameObject& object() { return *player_; }
  qb::Vec2 feet() const { return qb::Vec2(player_->transform().position()) - qb::Vec2(0.0f, kFeet); }

  /// The character's origin sits this far above its feet, world units.
  static constexpr float kFeet = 0.225f;

  std::unique_ptr<qb::EngineHost> host;
  qb::GameObject* player_ = nullptr;
};

}  // namespace game::test
