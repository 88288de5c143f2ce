// Platforms and scenery: the drop-through platform's threshold, its 0.3 s that a second push
// neither extends nor restarts, a character really falling through; the follower's 0.1 s jumps;
// the scrolling layer's wrap; the camera-following emitter's jumps; the three self-removers.
#include <cmath>
#include <functional>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PlatformEffector.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/OnScreenJoystick.h"
#include "game/effects/MoveBackground.h"
#include "game/effects/MoveWithChild.h"
#include "game/effects/PlatFromUpDown.h"
#include "game/effects/SpawnParticle.h"
#include "game/effects/destroyAfterTime.h"
#include "game/effects/destroySelfAffter05s.h"
#include "game/effects/destroySelfAffter1s.h"
#include "tests/game/effects/GameScene.h"

namespace game {
namespace {

// Time moves by hand in these tests, one frame of about 0.0167 s per tick, so no real clock is
// involved. The time windows below stop at least a frame short of the moment they test, such as
// 0.28 s for 0.3 s.
constexpr float kFrame = 1.0f / 60.0f;

const char* const kStickHud = R"({
  "name": "HUD", "components": [{"type": "UiCanvas"}],
  "children": [{"name": "Move", "components": [{"type": "OnScreenJoystick", "stick": "move", "anchor": "bottomLeft",
                                               "size": [48, 48], "deadZone": 0.1}]}]})";

// A stick push goes through the input system to the on-screen joystick, which the platform reads
// through its handle; the result shows as the effector's rotation, 180 while dropping and 0 while
// solid.
class PlatformTest : public test::GameScene {
 protected:
  void SetUp() override {
    GameScene::SetUp();
    world().createFromNode(qb::Json::parse(kStickHud), "stick hud");
    stick_ = world().find("HUD/Move")->getComponent<qb::OnScreenJoystick>();
    qb::GameObject& plat = world().createObject("Ledge");
    plat.setLayer(3);
    plat.addComponent<qb::BoxCollider>().setSize(qb::Vec2(2.0f, 0.1f));
    effector_ = &plat.addComponent<qb::PlatformEffector>();
    platform_ = &plat.addComponent<PlatFromUpDown>();
    // The joystick is set by hand before the first step. The effector is not: the first test
    // checks that the component found the one beside it.
    platform_->joystick = qb::Handle<qb::OnScreenJoystick>(stick_);
    step();
  }
  // Only sets the input; the joystick and the platform are checked after the next tick. The push
  // is ended by another call with 0.
  void push(float y) { host().input().setStick("move", qb::Vec2(0.0f, y)); }

  qb::OnScreenJoystick* stick_ = nullptr;
  qb::PlatformEffector* effector_ = nullptr;
  PlatFromUpDown* platform_ = nullptr;
};

TEST_F(PlatformTest, DropStartsAtHalfwayDownAndNotAbove) {
  EXPECT_EQ(platform_->effector2D.get(), effector_);
  struct Case {
    float y;
    bool drops;
  };
  // The threshold itself counts: -0.5 drops and -0.49 does not. An upward push of 0.8 must leave
  // the platform solid too.
  for (const Case c :
       {Case{-0.5f, true}, Case{-0.49f, false}, Case{-1.0f, true}, Case{0.0f, false}, Case{0.8f, false}}) {
    SCOPED_TRACE(c.y);
    push(c.y);
    step();
    // The joystick has a dead zone of 0.1, so this makes sure the value arrives unchanged;
    // otherwise the threshold would be tested with another number.
    ASSERT_FLOAT_EQ(stick_->vertical(), c.y);
    EXPECT_EQ(effector_->rotationalOffset, c.drops ? 180.0f : 0.0f);
    EXPECT_EQ(platform_->beingHandled, c.drops);
    push(0.0f);
    // Released first, so that no new drop starts, then 0.4 s outlasts the 0.3 s drop and the next
    // case begins with a solid platform.
    qb::test::runSeconds(world(), 0.4);
    EXPECT_EQ(effector_->rotationalOffset, 0.0f);
    EXPECT_FALSE(platform_->beingHandled);
  }
}

// The second push comes about 0.17 s after the start. If it restarted the 0.3 s, the platform
// would stay open until about 0.47 s, which the check just after 0.36 s would catch.
TEST_F(PlatformTest, SecondPushDuringTheDropNeitherExtendsNorRestartsIt) {
  const double t0 = world().now();
  push(-1.0f);
  step();
  push(0.0f);
  qb::test::runSeconds(world(), 0.15);
  // Counted while the first drop is still running, so an equal count after the second push means
  // that no routine was added.
  const size_t routines = world().routineCount();
  push(-1.0f);  // again, halfway through
  step();
  EXPECT_EQ(world().routineCount(), routines) << "no second drop started";
  push(0.0f);
  while (world().now() - t0 < 0.28) world().tick(kFrame);
  EXPECT_EQ(effector_->rotationalOffset, 180.0f);
  while (world().now() - t0 < 0.36) world().tick(kFrame);
  EXPECT_EQ(effector_->rotationalOffset, 0.0f) << "over 0.3 s after the first push";
  EXPECT_FALSE(platform_->beingHandled);
}

TEST_F(PlatformTest, CharacterStandingOnItFallsThroughWhenTheStickGoesDown) {
  qb::GameObject& hero = world().createObject("Hero");
  hero.setLayer(8);
  hero.transform().setPosition(qb::Vec3(0.0f, 0.3f, 0.0f));
  // With rotation frozen the box stays upright, so its resting height depends on half heights
  // alone.
  hero.addComponent<qb::Rigidbody>().setConstraints(qb::RigidbodyConstraints::FreezeRotation);
  hero.addComponent<qb::BoxCollider>().setSize(qb::Vec2(0.3f, 0.45f));
  qb::test::runSeconds(world(), 1.0);
  const float standing = hero.transform().position().y;
  // Half the ledge's 0.1 height plus half the hero's 0.45 gives 0.275; the hero was placed at 0.3,
  // just above that.
  EXPECT_NEAR(standing, 0.05f + 0.225f, 0.02f) << "resting on top";
  push(-1.0f);
  qb::test::runSeconds(world(), 0.1);
  push(0.0f);
  qb::test::runSeconds(world(), 0.6);
  // The ledge's underside is at -0.05, so a centre below -0.5 means the whole box, half height
  // 0.225, has cleared it.
  EXPECT_LT(hero.transform().position().y, -0.5f) << "dropped through";
}

class SceneryTest : public test::GameScene {};

TEST_F(SceneryTest, FollowerJumpsToThePlayerTenTimesASecond) {
  Player& p = placePlayer(qb::Vec3(1.0f, 2.0f, 3.0f));
  qb::GameObject& f = world().createObject("Follower");
  f.addComponent<MoveWithChild>();
  world().tick(kFrame);
  EXPECT_EQ(f.transform().position(), qb::Vec3(1.0f, 2.0f, 3.0f)) << "at once, z included";
  // Taken after the first jump, so the next one is due about 0.1 s from here; the checks at 0.08 s
  // and 0.12 s lie on either side of it.
  const double t0 = world().now();
  p.transform().setPosition(qb::Vec3(-4.0f, 0.5f, 0.0f));
  while (world().now() - t0 < 0.08) {
    world().tick(kFrame);
    EXPECT_EQ(f.transform().position(), qb::Vec3(1.0f, 2.0f, 3.0f)) << "lags until the next tenth";
  }
  while (world().now() - t0 < 0.12) world().tick(kFrame);
  EXPECT_EQ(f.transform().position(), qb::Vec3(-4.0f, 0.5f, 0.0f));
  // The player gone: the follower stays where it was.
  world().destroy(&p.gameObject());
  // Long enough for about three more jumps to fall due with no player to follow.
  qb::test::runSeconds(world(), 0.3);
  EXPECT_EQ(f.transform().position(), qb::Vec3(-4.0f, 0.5f, 0.0f));
}

TEST_F(SceneryTest, BackgroundWrapsAtOrBeyondTheDestination) {
  struct Case {
    const char* what;
    float speed, startX, dest, orig;
    bool wraps;
  };
  // The position after the move decides, not the direction. From -2.5 at speed -60 one frame leads
  // to -3.5, past -3, so the layer goes to 5. From -10 at speed 1 it is still left of -3 and wraps
  // as well. Zero speed tests the boundary without rounding from a move.
  const Case cases[] = {
      {"exactly at the destination", 0.0f, -3.0f, -3.0f, 5.0f, true},
      {"just short of it", 0.0f, -2.999f, -3.0f, 5.0f, false},
      {"passing it leftwards in one frame", -60.0f, -2.5f, -3.0f, 5.0f, true},
      {"scrolling left, not there yet", -1.0f, 0.0f, -3.0f, 5.0f, false},
      {"moving right from left of it", 1.0f, -10.0f, -3.0f, 5.0f, true},
      {"moving right from right of it", 1.0f, 0.0f, -3.0f, 5.0f, false},
  };
  qb::log::setCapture(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qb::GameObject& layer = world().createObject("Layer");
    layer.transform().setPosition(qb::Vec3(c.startX, 1.5f, 2.0f));
    auto& bg = layer.addComponent<MoveBackground>();
    bg.speed = c.speed;
    bg.PontoDeDestino = c.dest;
    bg.PontoOriginal = c.orig;
    // Throws away what was logged before this tick, so the search below sees this case's output
    // only.
    qb::log::takeCaptured();
    world().tick(kFrame);
    // Uses the world's own frame time, because the position is compared exactly.
    const float moved = c.startX + c.speed * world().time().deltaTime;
    EXPECT_EQ(layer.transform().position(), qb::Vec3(c.wraps ? c.orig : moved, 1.5f, 2.0f));
    EXPECT_EQ(bg.x, c.wraps ? c.orig : moved);
    EXPECT_EQ(qb::log::takeCaptured().find("hhhh") != std::string::npos, c.wraps);
    // A layer left alive could wrap and log again during the next case's tick.
    world().destroy(&layer);
  }
  qb::log::setCapture(false);
}

TEST_F(SceneryTest, BackgroundScrollsLeftEndlesslyBetweenItsPoints) {
  qb::GameObject& layer = world().createObject("Layer");
  layer.transform().setPosition(qb::Vec3(2.0f, 0.0f, 0.0f));
  auto& bg = layer.addComponent<MoveBackground>();
  bg.speed = -2.0f;
  bg.PontoDeDestino = -2.0f;
  bg.PontoOriginal = 2.0f;
  float lowest = 10.0f;
  int wraps = 0;
  float last = 2.0f;
  for (int i = 0; i < 360; ++i) {
    world().tick(kFrame);
    const float x = layer.transform().position().x;
    // Strictly greater, because a layer that reaches the destination is put back at the original
    // point within the same frame.
    EXPECT_GT(x, -2.0f);
    EXPECT_LE(x, 2.0f);
    // The speed is negative, so x can rise only through a wrap.
    wraps += x > last ? 1 : 0;
    lowest = std::min(lowest, x);
    last = x;
  }
  EXPECT_EQ(wraps, 2) << "6 s at 2 units/s over a 4-unit span";
  // Shows that the layer travels nearly the whole span before it wraps; a frame moves it only
  // about 0.033.
  EXPECT_LT(lowest, -1.9f);
}

TEST_F(SceneryTest, EmitterJumpsToTheCameraOnlyBeyondItsRange) {
  qb::GameObject& cam = world().createObject("Camera");
  qb::GameObject& em = world().createObject("Motes");
  auto& ps = em.addComponent<qb::ParticleEmitter>();
  // The emitter is kept silent, so finding it playing after the step shows that SpawnParticle
  // started it.
  ps.playOnAwake = false;
  ps.stop();
  auto& sp = em.addComponent<SpawnParticle>();
  sp.cam = qb::Handle<qb::GameObject>(&cam);
  step();
  EXPECT_TRUE(ps.isPlaying()) << "started before the first frame";
  EXPECT_EQ(sp.system.get(), &ps);
  struct Case {
    const char* what;
    qb::Vec3 emitter, camera, expected;
  };
  // These run with the default range of 2, where exactly 2 still stays put. One axis beyond it
  // moves both x and y to the camera and sets z to 0, whatever the camera's z; without a jump the
  // emitter keeps its own z.
  const Case cases[] = {
      {"exactly camRange along x", {0, 0, 0.5f}, {2, 0, 0}, {0, 0, 0.5f}},
      {"exactly camRange along y", {0, 0, 0.5f}, {0, -2, 0}, {0, 0, 0.5f}},
      {"beyond along x: to the camera, z 0", {0, 0, 0.5f}, {2.01f, 1, -7}, {2.01f, 1, 0}},
      {"beyond along y", {1, 1, 0.5f}, {1.5f, -1.5f, -7}, {1.5f, -1.5f, 0}},
      {"beyond on the left", {0, 0, 0}, {-3, 0.25f, 0}, {-3, 0.25f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    em.transform().setPosition(c.emitter);
    cam.transform().setPosition(c.camera);
    step();
    EXPECT_EQ(em.transform().position(), c.expected);
  }
  sp.camRange = 5.0f;
  em.transform().setPosition(qb::Vec3(0.0f));
  // Each axis is compared on its own: 4.5 is within 5 on both, although the straight distance is
  // about 6.4.
  cam.transform().setPosition(qb::Vec3(4.5f, -4.5f, 0.0f));
  step();
  EXPECT_EQ(em.transform().position(), qb::Vec3(0.0f)) << "the range comes from data";
}

TEST_F(SceneryTest, SelfRemoversGoAfterTheirTime) {
  struct Case {
    const char* what;
    // Adds the component and sets its time before the first tick, when the countdown starts.
    std::function<void(qb::GameObject&)> add;
    double seconds;
  };
  const Case cases[] = {
      {"destroySelfAffter05s", [](qb::GameObject& g) { g.addComponent<destroySelfAffter05s>(); }, 0.5},
      {"destroySelfAffter1s", [](qb::GameObject& g) { g.addComponent<destroySelfAffter1s>(); }, 1.0},
      {"destroyAfterTime 0.7", [](qb::GameObject& g) { g.addComponent<destroyAfterTime>().time = 0.7f; }, 0.7},
      {"destroyAfterTime 0", [](qb::GameObject& g) { g.addComponent<destroyAfterTime>().time = 0.0f; }, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qb::GameObject& g = world().createObject("Temp");
    c.add(g);
    // The handle turns false once the object is gone; the reference must not be used after that.
    qb::Handle<qb::GameObject> h(&g);
    const double t0 = world().now();
    world().tick(kFrame);  // the first frame: the countdown starts
    // Stops 0.02 s early, a little more than one frame. For a time of 0 the limit is negative, so
    // the loop is skipped and only the removal is checked.
    while (world().now() - t0 < c.seconds - 0.02) {
      EXPECT_TRUE(h) << "gone early at " << world().now() - t0;
      world().tick(kFrame);
    }
    qb::test::runSeconds(world(), 0.05);
    EXPECT_FALSE(h);
  }
}

}  // namespace
}  // namespace game
