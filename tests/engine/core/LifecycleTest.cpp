// The frame order the game relies on: creation calls inside the create call, first-frame calls
// before the first every-frame and physics-step calls, physics steps at 0.02 s, removals at the
// end of the frame.
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "tests/support/TestSupport.h"

namespace qb {
namespace {

std::vector<std::string>* g_events = nullptr;
void note(const std::string& s) {
  if (g_events) g_events->push_back(s);
}

class Recorder : public Component {
 public:
  std::string id = "?";
  void awake() override { note("awake " + id); }
  void start() override { note("start " + id); }
  void update() override { note("update " + id); }
  void fixedUpdate() override { note("fixed " + id); }
  void onGui() override { note("gui " + id); }
  void onEnable() override { note("enable " + id); }
  void onDisable() override { note("disable " + id); }
  void onDestroy() override { note("destroy " + id); }
};

class OrderProbe : public Subsystem {
 public:
  void beginFrame() override { note("begin"); }
  void physicsStep(float) override { note("world step"); }
  void afterPhysicsStep() override { note("triggers"); }
  void lateUpdate() override { note("late"); }
  void render(float) override { note("render"); }
  void gui() override { note("ui"); }
  void endFrame() override { note("end"); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events = &events;
    world.addSubsystem(&probe);
  }
  void TearDown() override { g_events = nullptr; }
  Recorder& make(const std::string& id, GameObject* parent = nullptr) {
    auto& r = world.createObject(id, parent).addComponent<Recorder>();
    r.id = id;
    return r;
  }
  std::vector<std::string> take() {
    auto e = events;
    events.clear();
    return e;
  }
  OrderProbe probe;
  World world;
  std::vector<std::string> events;
};

TEST_F(LifecycleTest, FrameOrderAcrossFramesAndSteps) {
  // addComponent runs awake at once; the first-frame call waits for the next frame.
  make("a");
  EXPECT_EQ(take(), (std::vector<std::string>{"awake ?", "enable ?"}));
  // 1/60 s frames: no physics step in the first frame, one in the second (0.033 s >= 0.02).
  world.tick(1.0f / 60.0f);
  EXPECT_EQ(take(), (std::vector<std::string>{"begin", "start a", "update a", "late", "render", "gui a", "ui", "end"}));
  world.tick(1.0f / 60.0f);
  EXPECT_EQ(take(), (std::vector<std::string>{"begin", "fixed a", "world step", "triggers", "update a", "late",
                                              "render", "gui a", "ui", "end"}));
  // A long frame runs several steps, then the frame (0.013 s left over + 0.04 s: two steps).
  world.tick(0.04f);
  EXPECT_EQ(take(), (std::vector<std::string>{"begin", "fixed a", "world step", "triggers", "fixed a", "world step",
                                              "triggers", "update a", "late", "render", "gui a", "ui", "end"}));
  EXPECT_EQ(world.time().stepCount, 3);
}

TEST_F(LifecycleTest, StepsAreCappedAndTheClockDoesNotRunAway) {
  make("a");
  world.tick(1.0f);  // a hitch: at most kMaxStepsPerFrame steps
  EXPECT_EQ(world.time().stepCount, Time::kMaxStepsPerFrame);
  world.tick(0.02f);
  EXPECT_LE(world.time().stepCount, Time::kMaxStepsPerFrame + 2);
}

TEST_F(LifecycleTest, ComponentMadeDuringUpdateStartsBeforeItsFirstStepAndFrame) {
  struct Spawner : Component {
    void update() override {
      if (!done) {
        done = true;
        auto& r = world().createObject("late").addComponent<Recorder>();
        r.id = "late";
      }
    }
    bool done = false;
  };
  world.createObject("spawner").addComponent<Spawner>();
  world.tick(1.0f / 60.0f);  // spawns during update
  take();
  world.tick(1.0f / 60.0f);
  auto e = take();
  auto pos = [&](const std::string& s) { return std::find(e.begin(), e.end(), s) - e.begin(); };
  EXPECT_LT(pos("start late"), pos("fixed late"));
  EXPECT_LT(pos("fixed late"), pos("update late"));
}

TEST_F(LifecycleTest, RemovalAtEndOfFrameTakesChildrenAndHandlesReadGone) {
  Recorder& parent = make("p");
  Recorder& child = make("c", &parent.gameObject());
  Handle<GameObject> hp = parent.gameObject().handle();
  Handle<Recorder> hc(&child);
  world.tick(1.0f / 60.0f);
  take();
  world.destroy(&parent.gameObject());
  EXPECT_TRUE(hp) << "removal waits for the end of the frame";
  world.tick(1.0f / 60.0f);
  auto e = take();
  EXPECT_FALSE(hp);
  EXPECT_FALSE(hc);
  EXPECT_EQ(hc.get(), nullptr);
  // Both got their every-frame call in the frame of the request, then the removal calls.
  auto pos = [&](const std::string& s) { return std::find(e.begin(), e.end(), s) - e.begin(); };
  EXPECT_LT(pos("update c"), pos("destroy p"));
  EXPECT_LT(pos("disable c"), pos("destroy c"));
  EXPECT_LT(pos("destroy c"), pos("end"));
  EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(LifecycleTest, InactiveObjectsGetNoCallsAndChildrenFollowTheParent) {
  Recorder& parent = make("p");
  make("c", &parent.gameObject());
  world.tick(0.02f);
  take();
  parent.gameObject().setActive(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"disable p", "disable c"}));
  world.tick(0.02f);
  for (auto& e : take()) EXPECT_TRUE(e.find(" p") == std::string::npos && e.find(" c") == std::string::npos) << e;
  parent.gameObject().setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"enable p", "enable c"}));
}

TEST_F(LifecycleTest, ObjectCreatedInactiveIsAwokenOnFirstActivation) {
  GameObject& go = world.createObject("sleeper");
  go.setActive(false);
  auto& r = go.addComponent<Recorder>();
  r.id = "s";
  world.tick(0.02f);
  EXPECT_EQ(std::count(events.begin(), events.end(), "awake s"), 0);
  take();
  go.setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"awake s", "enable s"}));
  world.tick(0.02f);
  EXPECT_EQ(take()[1], "start s");
}

TEST_F(LifecycleTest, DisabledComponentSkipsFrameCallsButKeepsItsObject) {
  Recorder& r = make("a");
  world.tick(0.02f);
  r.setEnabled(false);
  take();
  world.tick(0.02f);
  for (auto& e : take()) EXPECT_EQ(e.find(" a"), std::string::npos) << e;
  r.setEnabled(true);
  world.tick(0.02f);
  auto e = take();
  EXPECT_NE(std::find(e.begin(), e.end(), "update a"), e.end());
}

TEST_F(LifecycleTest, HookCallsKeepCreationOrderThroughRemovalsAndComponentsWithoutThem) {
  // The world skips components whose class leaves a hook empty; the others keep their order
  // while components and objects around them go and new ones come.
  struct GuiOnly : Component {
    void onGui() override { note("gui only"); }
  };
  Recorder& a = make("a");
  world.createObject("passive").addComponent<GuiOnly>();
  make("b");
  Recorder& c = make("c");
  for (int i = 0; i < 3; ++i) world.tick(0.02f);
  take();
  world.destroy(&a);
  world.destroy(&c.gameObject());
  world.tick(0.02f);
  make("d");
  world.tick(0.02f);
  take();
  world.tick(0.02f);
  EXPECT_EQ(take(),
            (std::vector<std::string>{"begin", "fixed b", "fixed d", "world step", "triggers", "update b", "update d",
                                      "late", "render", "gui only", "gui b", "gui d", "ui", "end"}));
}

TEST_F(LifecycleTest, SwitchedOffComponentsComeBackInCreationOrderEvenDuringAPass) {
  // Switched-off components leave the hook lists and rejoin at their place: a pass calls one
  // switched back on ahead of the caller in this pass, and one behind it from the next frame.
  struct Switcher : Component {
    GameObject* target = nullptr;
    bool on = false;
    void update() override {
      note("update switch");
      if (target) target->setActive(on);
    }
  };
  Recorder& early = make("early");
  auto& sw = world.createObject("switch").addComponent<Switcher>();
  Recorder& late = make("late");
  Recorder& off = make("off");
  off.setEnabled(false);
  for (int i = 0; i < 2; ++i) world.tick(0.02f);
  early.gameObject().setActive(false);
  late.gameObject().setActive(false);
  world.tick(0.02f);
  take();
  const auto updates = [&] {
    std::vector<std::string> u;
    for (const auto& e : take())
      if (e.rfind("update", 0) == 0) u.push_back(e);
    return u;
  };
  sw.on = true;
  sw.target = &late.gameObject();
  world.tick(0.02f);
  EXPECT_EQ(updates(), (std::vector<std::string>{"update switch", "update late"})) << "behind the caller: called now";
  sw.target = &early.gameObject();
  world.tick(0.02f);
  EXPECT_EQ(updates(), (std::vector<std::string>{"update switch", "update late"})) << "ahead of the caller: next frame";
  world.tick(0.02f);
  EXPECT_EQ(updates(), (std::vector<std::string>{"update early", "update switch", "update late"}));
  off.setEnabled(true);
  sw.on = false;
  world.tick(0.02f);
  EXPECT_EQ(updates(), (std::vector<std::string>{"update early", "update switch", "update late", "update off"}));
  world.tick(0.02f);
  EXPECT_EQ(updates(), (std::vector<std::string>{"update switch", "update late", "update off"}));
}

TEST(TransformTest, HalfTurnAboutYFacesLeftAndMirrorsTheRightAxis) {
  World w;
  GameObject& go = w.createObject("hero");
  go.transform().setEulerAngles(Vec3(0, 180, 0));
  EXPECT_NEAR(go.transform().right().x, -1.0f, 1e-6);
  go.transform().translate(Vec3(1, 0, 0));  // "forward" is the own right axis
  EXPECT_NEAR(go.transform().position().x, -1.0f, 1e-5);
  EXPECT_EQ(go.transform().eulerAngles(), Vec3(0, 180, 0));
  // A tilt while facing left keeps the facing readable.
  go.transform().setEulerAngles(Vec3(0, 180, 30));
  EXPECT_NEAR(go.transform().eulerAngles().y, 180.0f, 1e-3);
  EXPECT_NEAR(go.transform().eulerAngles().z, 30.0f, 1e-3);
}

TEST(TransformTest, ChildFollowsParentMirrorAndKeepsWorldPoseWhenReparented) {
  World w;
  GameObject& p = w.createObject("p");
  GameObject& c = w.createObject("c", &p);
  c.transform().setLocalPosition(Vec3(0.5f, 0.25f, 0));
  p.transform().setPosition(Vec3(2, 0, 0));
  EXPECT_NEAR(c.transform().position().x, 2.5f, 1e-5);
  p.transform().setEulerAngles(Vec3(0, 180, 0));
  EXPECT_NEAR(c.transform().position().x, 1.5f, 1e-5);  // mirrored to the left side
  EXPECT_NEAR(c.transform().right().x, -1.0f, 1e-5);
  c.transform().setParent(nullptr);
  EXPECT_NEAR(c.transform().position().x, 1.5f, 1e-5);
  EXPECT_NEAR(c.transform().position().y, 0.25f, 1e-5);
}

TEST(TransformTest, WatchedChangesAreListedOnceAndRemovedObjectsDropOut) {
  World w;
  GameObject& room = w.createObject("room");
  GameObject& shelf = w.createObject("shelf", &room);
  GameObject& lamp = w.createObject("lamp", &room);  // not watched
  GameObject& cart = w.createObject("cart");
  shelf.transform().watch(Transform::kWatchPhysics);
  const auto listed = [&] {
    std::vector<std::string> names;
    for (Transform* t : w.takeChanged(Transform::kWatchPhysics)) names.push_back(t->gameObject().name());
    return names;
  };
  lamp.transform().setLocalPosition(Vec3(1, 0, 0));
  EXPECT_TRUE(listed().empty()) << "nothing watched at or below the lamp";
  room.transform().setLocalPosition(Vec3(1, 0, 0));  // a parent of what is watched
  shelf.transform().setLocalScale(Vec3(2, 1, 1));
  room.transform().setLocalPosition(Vec3(2, 0, 0));
  shelf.setLayer(3);
  EXPECT_EQ(listed(), (std::vector<std::string>{"room", "shelf"})) << "each once, in the order of first change";
  EXPECT_TRUE(listed().empty()) << "handed over";
  // A watched transform moved under a new parent makes that parent watched too.
  shelf.transform().setParent(&cart.transform());
  listed();
  cart.transform().setLocalPosition(Vec3(0, 1, 0));
  EXPECT_EQ(listed(), (std::vector<std::string>{"cart"}));
  // A listed transform whose object is removed is not handed over (its memory is freed).
  shelf.transform().setLocalPosition(Vec3(0, 2, 0));
  w.destroy(&shelf);
  w.tick(0.0f);
  EXPECT_TRUE(listed().empty());
}

TEST(MathTest, EulerRoundTripsThroughQuaternions) {
  const Vec3 cases[] = {{0, 0, 0}, {0, 180, 0}, {0, 0, 275}, {0, 180, 45}, {30, 0, 0}, {0, 90, 10}};
  for (const Vec3& e : cases) {
    const Vec3 back = eulerFromQuat(quatFromEuler(e));
    const Quat a = quatFromEuler(e), b = quatFromEuler(back);
    EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, 1e-5) << e.x << "," << e.y << "," << e.z;
  }
}

}  // namespace
}  // namespace qb

namespace qb {
namespace {
TEST(PauseTest, ClockStopsUntilEveryReasonIsCleared) {
  World w;
  w.tick(0.1f);
  const double t = w.time().frameTime;
  const long long steps = w.time().stepCount;
  w.setPaused(true, World::PauseFocus);
  w.setPaused(true, World::PauseDevice);
  w.tick(0.1f);
  w.setPaused(false, World::PauseFocus);  // back in focus, but the pad is still missing
  w.tick(0.1f);
  EXPECT_EQ(w.time().frameTime, t);
  EXPECT_EQ(w.time().stepCount, steps);
  w.setPaused(false, World::PauseDevice);
  w.tick(0.1f);
  EXPECT_GT(w.time().frameTime, t);
}
}  // namespace
}  // namespace qb
