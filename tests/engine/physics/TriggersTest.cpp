// Trigger reports: enter, stay and leave per step for every kind of body pair, leaves when a side
// goes away, and a stable order.
#include "tests/engine/physics/PhysicsFixture.h"

#include <functional>

#include "engine/physics/Collider.h"

namespace qb::test {
namespace {

// Puts small colliders through physics steps and compares the text lines their TriggerLog
// components gather, such as "enter Mover", with the lines expected. The fixture tests build
// objects in the shared world, step it, then read the logs; where a test runs several cases in one
// world, it destroys its objects and steps once more before the next case. The last test leaves
// the fixture aside and runs two worlds of its own, whose reports and final positions have to
// match exactly.
class TriggersTest : public PhysicsFixture {
 protected:
  // Without gravity a dynamic mover keeps its height, so its x position alone decides when it
  // overlaps.
  TriggersTest() { physics.setGravity(Vec2(0.0f)); }
};

// A 0.2 box crosses a 0.5 trigger box at 5 units/s (0.1 per step), starting 1 unit to the left:
// after step i it stands at x = -1 + 0.1 i, overlapping for i = 7 to 13.
TEST_F(TriggersTest, EnterStayAndLeaveCountsPerStepForEveryPairOfBodyKinds) {
  struct Case {
    const char* name;
    // A pointer, so that nullptr can stand for no Rigidbody at all, which is a different case from
    // a body of kind kStatic. The mover has a body in every case and needs no such state.
    const BodyType* triggerBody;  // nullptr: a collider with no Rigidbody
    BodyType moverBody;
  };
  const Case cases[] = {{"dynamic-static", nullptr, kDynamic},
                        {"dynamic-staticbody", &kStatic, kDynamic},
                        {"kinematic-kinematic", &kKinematic, kKinematic},
                        {"static-kinematic", &kStatic, kKinematic},
                        {"static-kinematic, no body", nullptr, kKinematic}};
  for (const Case& c : cases) {
    GameObject& area = box("Area", {0, 0}, {0.5f, 0.5f}, c.triggerBody);
    area.getComponent<Collider>()->setTrigger(true);
    auto& areaLog = area.addComponent<TriggerLog>();
    GameObject& mover = box("Mover", {-1.0f, 0.0f}, {0.2f, 0.2f}, &c.moverBody);
    auto& moverLog = mover.addComponent<TriggerLog>();
    rb(mover).setVelocity(Vec2(5.0f, 0.0f));
    for (int i = 1; i <= 16; ++i) {
      // The logs grow over the whole run. Their sizes before the step mark where this step's lines
      // begin, so older reports can't satisfy the check.
      const size_t a0 = areaLog.lines.size(), m0 = moverLog.lines.size();
      step();
      std::vector<std::string> got(areaLog.lines.begin() + static_cast<std::ptrdiff_t>(a0), areaLog.lines.end());
      std::vector<std::string> want;
      // The boxes overlap while their centres are less than 0.25 + 0.1 = 0.35 apart. At step 6 the
      // distance is 0.4, at step 7 it is 0.3, and at step 14 it is 0.4 again. The first
      // overlapping step gives both an enter and a stay; the step that ends the overlap gives an
      // exit and no stay.
      if (i == 7) want = {"enter Mover", "stay Mover"};
      else if (i > 7 && i <= 13) want = {"stay Mover"};
      else if (i == 14) want = {"exit Mover"};
      EXPECT_EQ(got, want) << c.name << ", step " << i;
      EXPECT_EQ(moverLog.lines.size() - m0, want.size()) << c.name << ": the mover's side gets the same reports";
    }
    EXPECT_EQ(moverLog.count("enter"), 1) << c.name;
    // Steps 7 to 13, the entering step included, make seven stays.
    EXPECT_EQ(moverLog.count("stay"), 7) << c.name;
    EXPECT_EQ(moverLog.count("exit"), 1) << c.name;
    EXPECT_EQ(moverLog.lines.front(), "enter Area");
    world.destroy(&area);
    world.destroy(&mover);
    // The next case builds another "Area" and "Mover" in the same place, so the destroyed pair has
    // to be out of the simulation first.
    step();
  }
}

// Two separate setups share this world. A and B overlap near the origin with no Rigidbody between
// them; Hero and its child Reach stand at x = 5, clear of the first pair, with both colliders on
// one body.
TEST_F(TriggersTest, NoReportsWithoutABodyOnEitherSideOrOnTheSameBody) {
  GameObject& a = staticBox("A", {0, 0}, {1, 1});
  a.getComponent<Collider>()->setTrigger(true);
  auto& la = a.addComponent<TriggerLog>();
  staticBox("B", {0.2f, 0}, {1, 1});
  // A body's own trigger area and its solid collider never report to each other.
  GameObject& hero = dynamicBox("Hero", {5, 0}, {0.3f, 0.3f});
  GameObject& reach = world.createObject("Reach", &hero);
  reach.addComponent<CircleCollider>().setTrigger(true);
  auto& lh = hero.addComponent<TriggerLog>();
  auto& lr = reach.addComponent<TriggerLog>();
  step(3);
  EXPECT_TRUE(la.lines.empty());
  EXPECT_TRUE(lh.lines.empty());
  EXPECT_TRUE(lr.lines.empty());
  // Silent logs alone could also mean a pair that is tracked but not reported. The count shows
  // that no pair is kept at all.
  EXPECT_EQ(physics.triggerPairCount(), 0u);
}

TEST_F(TriggersTest, ChildCollidersReportToTheirOwnObjectOnly) {
  GameObject& hero = dynamicBox("Hero", {0, 0}, {0.3f, 0.3f});
  GameObject& pivot = world.createObject("Pivot", &hero);
  auto& circle = pivot.addComponent<CircleCollider>();
  circle.setTrigger(true);
  circle.setRadius(0.2f);
  // Measured from Hero, the circle covers x = 0.3 to 0.7 and the solid box -0.15 to 0.15. Enemy
  // covers 0.55 to 0.65, so it touches the circle and not the box; a line in Hero's log could only
  // have been passed up from the child.
  circle.setOffset(Vec2(0.5f, 0.0f));
  auto& heroLog = hero.addComponent<TriggerLog>();
  auto& pivotLog = pivot.addComponent<TriggerLog>();
  GameObject& enemy = staticBox("Enemy", {0.6f, 0}, {0.1f, 0.1f});
  auto& enemyLog = enemy.addComponent<TriggerLog>();
  step();
  EXPECT_EQ(pivotLog.lines, (std::vector<std::string>{"enter Enemy", "stay Enemy"}));
  EXPECT_TRUE(heroLog.lines.empty());
  // The other side is named after the object that holds the collider, Pivot, and not after Hero,
  // whose body moves it.
  EXPECT_EQ(enemyLog.lines, (std::vector<std::string>{"enter Pivot", "stay Pivot"}));
}

// A pair overlapping for a few steps, then one way of ending it.
TEST_F(TriggersTest, LeaveWhenEitherSideGoesAway) {
  struct Case {
    const char* name;
    bool actOnTrigger;  // else on the other side
    // Receives the object on the side that goes away, picked by actOnTrigger.
    std::function<void(World&, GameObject&)> end;
    bool atOnce;   // the leave comes inside the call, before any step
    bool selfToo;  // the side that went away still hears of it
  };
  // The cases fall into three groups. Destroying an object gives the leave in a later step and the
  // destroyed side hears nothing. Deactivating it, or its parent, gives the leave inside the call,
  // again to the other side alone. Where the object stays active and just a component, the trigger
  // flag or the layer changes, both sides hear the leave.
  const Case cases[] = {
      {"removed", false, [](World& w, GameObject& g) { w.destroy(&g); }, false, false},
      {"trigger removed", true, [](World& w, GameObject& g) { w.destroy(&g); }, false, false},
      {"deactivated", false, [](World&, GameObject& g) { g.setActive(false); }, true, false},
      {"trigger deactivated", true, [](World&, GameObject& g) { g.setActive(false); }, true, false},
      {"parent deactivated", false,
       [](World&, GameObject& g) { g.transform().parent()->gameObject().setActive(false); }, true, false},
      {"collider disabled", false, [](World&, GameObject& g) { g.getComponent<Collider>()->setEnabled(false); }, true,
       true},
      {"body disabled", false, [](World&, GameObject& g) { g.getComponent<Rigidbody>()->setEnabled(false); }, false,
       true},
      {"trigger made solid", true, [](World&, GameObject& g) { g.getComponent<Collider>()->setTrigger(false); }, false,
       true},
      {"layers stop colliding", false, [](World&, GameObject& g) { g.setLayer(7); }, false, true},
  };
  // Set once for all cases. It has no effect until the last case moves its object to layer 7.
  physics.setLayersCollide(0, 7, false);
  for (const Case& c : cases) {
    // Gives "Other" a parent to switch off in the "parent deactivated" case. The rest use the same
    // hierarchy, so the way of ending is all that differs.
    GameObject& holder = world.createObject("Holder");
    GameObject& area = staticBox("Area", {0, 0}, {1, 1});
    area.getComponent<Collider>()->setTrigger(true);
    GameObject& other = box("Other", {0.1f, 0}, {0.2f, 0.2f}, &kKinematic);
    other.transform().setParent(&holder.transform());
    auto& la = area.addComponent<TriggerLog>();
    auto& lo = other.addComponent<TriggerLog>();
    step(2);
    // Confirms the overlap is established before it is ended: one enter and two stays. Neither
    // object moves, so a later exit can only come from the action under test.
    ASSERT_EQ(la.count("stay"), 2) << c.name;
    GameObject& gone = c.actOnTrigger ? area : other;
    TriggerLog& stays = c.actOnTrigger ? lo : la;
    // Destroying an object takes its log along, so the side that goes away is watched through a
    // handle that then reads null. The side that stays lives until the clean-up below, and a plain
    // reference will do for it.
    Handle<TriggerLog> goneLog(c.actOnTrigger ? &la : &lo);
    Handle<GameObject> hHolder(&holder), hArea(&area);
    c.end(world, gone);
    if (c.atOnce) {
      EXPECT_EQ(stays.lines.back(), c.actOnTrigger ? "exit Area" : "exit Other") << c.name << ": at once";
    }
    // Three more steps give a late leave time to arrive, and would also show a second exit or a
    // stray stay.
    step(3);
    EXPECT_EQ(stays.count("exit"), 1) << c.name;
    EXPECT_EQ(stays.lines.back(), c.actOnTrigger ? "exit Area" : "exit Other") << c.name << ": no stay after the leave";
    if (TriggerLog* g = goneLog.get()) {
      EXPECT_EQ(g->count("exit"), c.selfToo ? 1 : 0) << c.name;
    } else {
      EXPECT_FALSE(c.selfToo) << c.name;
    }
    // Some cases have already destroyed one of these, hence the handle checks. "Other" goes with
    // its holder; left behind, it would add stays to the next case's log and break the count of 2.
    if (hHolder) world.destroy(hHolder.get());
    if (hArea) world.destroy(hArea.get());
    step();
  }
}

// The exit comes from the deactivation itself, the two steps while inactive add nothing, and
// activation starts a new overlap with its own enter instead of resuming the stays.
TEST_F(TriggersTest, DeactivatedSideEntersAgainWhenActivated) {
  GameObject& area = staticBox("Area", {0, 0}, {1, 1});
  area.getComponent<Collider>()->setTrigger(true);
  auto& la = area.addComponent<TriggerLog>();
  GameObject& monster = box("Monster", {0, 0}, {0.2f, 0.2f}, &kKinematic);
  step(2);
  monster.setActive(false);
  step(2);
  monster.setActive(true);
  step();
  EXPECT_EQ(la.lines, (std::vector<std::string>{"enter Monster", "stay Monster", "stay Monster", "exit Monster",
                                                "enter Monster", "stay Monster"}));
}

TEST_F(TriggersTest, ReportsComeInCreationOrderWithLeavesFirst) {
  GameObject& hero = box("Hero", {0, 0}, {0.2f, 0.2f}, &kKinematic);
  auto& log = hero.addComponent<TriggerLog>();
  // Created as C, A, B so that creation order differs from alphabetical order and a sort by name
  // would fail.
  for (const char* n : {"C", "A", "B"}) staticBox(n, {0, 0}, {1, 1}).getComponent<Collider>()->setTrigger(true);
  step();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"enter C", "stay C", "enter A", "stay A", "enter B", "stay B"}));
  log.lines.clear();
  world.find("A")->transform().setPosition(Vec3(5, 0, 0));
  step();
  // C is older than A, yet A's exit comes ahead of C's stay: leaves go out before the remaining
  // pairs are reported.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"exit A", "stay C", "stay B"}));
}

TEST_F(TriggersTest, HandlersMayChangeTheWorldDuringReports) {
  // A handler that deactivates the other side: that side hears nothing more, and the handler's
  // side gets the leave once every one of its components had the enter.
  struct Killer : public Component {
    void onTriggerEnter(Collider& o) override { o.gameObject().setActive(false); }
  };
  GameObject& trap = staticBox("Trap", {0, 0}, {1, 1});
  trap.getComponent<Collider>()->setTrigger(true);
  // Added before the log, so the victim is switched off while the log's own enter is still due.
  // Deactivation normally reports the leave inside the call; here it has to wait, or the log would
  // read exit before enter.
  trap.addComponent<Killer>();
  auto& lt = trap.addComponent<TriggerLog>();
  GameObject& victim = box("Victim", {0, 0}, {0.2f, 0.2f}, &kKinematic);
  auto& lv = victim.addComponent<TriggerLog>();
  step(2);
  EXPECT_EQ(lt.lines, (std::vector<std::string>{"enter Victim", "exit Victim"}));
  EXPECT_TRUE(lv.lines.empty());
  EXPECT_EQ(physics.triggerPairCount(), 0u);
}

}  // namespace
}  // namespace qb::test

namespace qb::test {
namespace {

// Two worlds fed the same: the same reports in the same order and the same final poses.
TEST(TriggersDeterminism, SameSetupGivesTheSameRun) {
  // Builds everything afresh on each call, so the two runs share no state. Results leave through
  // the reference parameters because the world ends with the call.
  auto run = [](std::vector<std::string>& log, std::vector<Vec2>& poses) {
    World world;
    // Declared after the world and so destroyed before it, which matters because the physics is
    // built on a reference to that world.
    PhysicsWorld physics(world);
    world.addSubsystem(&physics);
    GameObject& floor = world.createObject("Floor");
    floor.transform().setPosition(Vec3(0.0f, -1.0f, 0.0f));
    floor.addComponent<BoxCollider>().setSize(Vec2(6.0f, 0.2f));
    std::vector<TriggerLog*> logs;
    for (int i = 0; i < 3; ++i) {
      GameObject& area = world.createObject("Area" + std::to_string(i));
      area.transform().setPosition(Vec3(-1.0f + static_cast<float>(i), -0.5f, 0.0f));
      auto& c = area.addComponent<BoxCollider>();
      c.setSize(Vec2(0.6f, 0.6f));
      c.setTrigger(true);
      logs.push_back(&area.addComponent<TriggerLog>());
    }
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 12; ++i) {
      GameObject& b = world.createObject("Crate" + std::to_string(i));
      // Crates start 0.25 apart and are 0.2 wide, so none overlap at the start. They fall through
      // the areas, whose undersides at y = -0.8 lie just above the floor's top at -0.9, giving the
      // run contacts as well as trigger reports.
      b.transform().setPosition(
          Vec3(-1.5f + 0.25f * static_cast<float>(i), 1.0f + 0.3f * static_cast<float>(i % 3), 0.0f));
      auto& rb = b.addComponent<Rigidbody>();
      b.addComponent<BoxCollider>().setSize(Vec2(0.2f, 0.2f));
      // The speeds come from the world's own generator, which is not seeded here; the runs match
      // because a new world starts from the same random state.
      rb.setVelocity(Vec2(world.random().range(-1.0f, 1.0f), 0.0f));
      bodies.push_back(&rb);
    }
    for (int i = 0; i < 150; ++i) {
      world.tick(Time::kFixedStep);
      for (TriggerLog* l : logs) {
        // Emptying the logs every tick and prefixing tick and area, as in "42 Area1 enter Crate3",
        // makes the comparison cover when a report came as well as its order.
        for (const std::string& line : l->lines)
          log.push_back(std::to_string(i) + " " + l->gameObject().name() + " " + line);
        l->lines.clear();
      }
    }
    for (Rigidbody* rb : bodies) poses.push_back(Vec2(rb->transform().position()));
  };
  std::vector<std::string> logA, logB;
  std::vector<Vec2> posesA, posesB;
  run(logA, posesA);
  run(logB, posesB);
  // Two empty logs would be equal too, so this makes sure there was something to compare.
  EXPECT_FALSE(logA.empty());
  EXPECT_EQ(logA, logB);
  // Exact equality with no tolerance: the same input has to give the same bits.
  EXPECT_EQ(posesA, posesB);
}

}  // namespace
}  // namespace qb::test
