// Delayed calls by name and timed routines.
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/TestSupport.h"

namespace qb {
namespace {

// Notes the world time of each call and step, so the tests can check when something ran and not
// only how often.
class Timer : public Component {
 public:
  std::vector<double> fired;
  void Ping() { fired.push_back(world().now()); }
  int steps = 0;
  std::vector<double> stepTimes;
  // The step comes before the wait, so n finished waits mean n + 1 steps. The loop has no end of
  // its own; the routine lasts until it is stopped or its object goes away.
  Routine Ticker(float every) {
    for (;;) {
      ++steps;
      stepTimes.push_back(world().now());
      co_await wait(every);
    }
  }
  Routine FrameCounter() {
    for (;;) {
      ++steps;
      co_await nextFrame();
    }
  }
  Routine Finite() {
    ++steps;
    co_await wait(0.1f);
    ++steps;
  }
};

class ScheduleTest : public ::testing::Test {
 protected:
  // invoke finds an operation by its registered name, so "Ping" must be registered before a test
  // runs. The registry is global, hence once for the suite and not once for each test.
  static void SetUpTestSuite() { ComponentRegistry::global().add<Timer>("Timer").op("Ping", &Timer::Ping); }
  // Each call makes an object of its own, so a test can destroy or deactivate one timer without
  // touching another.
  Timer& make() { return world.createObject("timer").addComponent<Timer>(); }
  World world;
};

TEST_F(ScheduleTest, SeveralPendingCallsOfOneNameFireIndependentlyWhenDue) {
  Timer& t = make();
  t.invoke("Ping", 0.1f);
  test::runSeconds(world, 0.05);
  t.invoke("Ping", 0.1f);  // a second one, pending beside the first
  EXPECT_TRUE(t.isInvoking("Ping"));
  test::runSeconds(world, 0.3);
  ASSERT_EQ(t.fired.size(), 2u);
  EXPECT_GE(t.fired[0], 0.1 - 1e-9);
  EXPECT_LT(t.fired[0], 0.1 + 1.0 / 60 + 1e-6);  // the first frame at or after the due time
  // The calls were made 0.05 s apart; 0.04 leaves room for both firing on frame boundaries.
  EXPECT_GE(t.fired[1], t.fired[0] + 0.04);
  EXPECT_FALSE(t.isInvoking("Ping"));
}

TEST_F(ScheduleTest, DelayedCallsEndWithTheObjectButFireWhileItIsInactive) {
  Timer& gone = make();
  gone.invoke("Ping", 0.05f);
  // Destroyed with its call still pending. gone is not touched after this, since the reference
  // does not outlive the object.
  world.destroy(&gone.gameObject());
  Timer& sleeping = make();
  sleeping.invoke("Ping", 0.05f);
  sleeping.gameObject().setActive(false);
  test::runSeconds(world, 0.2);
  EXPECT_EQ(sleeping.fired.size(), 1u);  // no crash from the removed one, and the inactive one fires
}

TEST_F(ScheduleTest, CancelAndUnknownNames) {
  Timer& t = make();
  t.invoke("Ping", 0.05f);
  t.cancelInvoke("Ping");
  // Made after the cancel, which drops what was pending but does not block later calls of the same
  // name.
  t.invoke("Ping", 0.1f);
  log::setCapture(true);
  t.invoke("Pong", 0.01f);  // a programming error: logged, nothing else
  const std::string logged = log::takeCaptured();
  log::setCapture(false);
  EXPECT_NE(logged.find("no operation 'Pong'"), std::string::npos) << logged;
  test::runSeconds(world, 0.3);
  // The one firing is the 0.1 s call; neither the cancelled "Ping" nor the unknown "Pong" adds to
  // it.
  EXPECT_EQ(t.fired.size(), 1u);
}

TEST_F(ScheduleTest, RoutineRunsFirstStepAtOnceThenWaitsGameTime) {
  Timer& t = make();
  t.startRoutine(t.Ticker(0.1f));
  EXPECT_EQ(t.steps, 1) << "the first step runs inside the start call";
  test::runSeconds(world, 0.35);
  EXPECT_EQ(t.steps, 4);  // 0, then at 0.1, 0.2, 0.3
  for (size_t i = 1; i < t.stepTimes.size(); ++i) EXPECT_GE(t.stepTimes[i] - t.stepTimes[i - 1], 0.1 - 1e-9);
}

TEST_F(ScheduleTest, AWaitEndsOnTheFrameItsTimeIsReachedAndShortWaitsCatchUpWithinTheFrame) {
  struct Case {
    float frame, every;
    int frames;
    int steps;  // steps run by the end of those frames, the first included
  };
  // The first step needs no wait: 60 frames of 1/60 s hold 100 waits of 0.01 s, so 101 steps. That
  // is more steps than frames, so some frames must run two.
  const Case cases[] = {
      {0.02f, 0.1f, 5, 2},             // 0.1 s is 5 frames of 0.02 s, not 6
      {0.02f, 0.1f, 4, 1},             // ... and not 4
      {1.0f / 60.0f, 0.01f, 60, 101},  // a step per 0.01 s over a second at 60 frames a second
      {1.0f / 30.0f, 0.1f, 30, 11},    // 0.1 s waits keep their pace at 30 frames a second
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "frames of " << c.frame << " s, waits of " << c.every << " s");
    // Removes the previous case's timer, whose routine would otherwise run on; t is made anew
    // below.
    world.clear();
    world.tick(c.frame);
    Timer& t = make();
    t.startRoutine(t.Ticker(c.every));
    for (int i = 0; i < c.frames; ++i) world.tick(c.frame);
    EXPECT_EQ(t.steps, c.steps);
  }
}

TEST_F(ScheduleTest, AWaitOfAtLeastAFrameNeverRunsTwiceInOneFrame) {
  // Added by its type alone; registering is needed for calls by name, which this component does
  // not use.
  struct Pacer : Component {
    int steps = 0;
    Routine run() {
      for (;;) {
        ++steps;
        co_await waitAtLeastFrame(0.01f);
      }
    }
  };
  Pacer& p = world.createObject("pacer").addComponent<Pacer>();
  p.startRoutine(p.run());
  for (int i = 0; i < 60; ++i) world.tick(1.0f / 60.0f);
  // 1/60 s is longer than the 0.01 s wait, yet each frame gives one step: the first plus 60.
  // Ticker's plain wait would catch up and give more.
  EXPECT_EQ(p.steps, 61);
  // Ten frames of 0.002 s make 0.02 s, two waits of 0.01 s, so with frames shorter than the wait
  // it is the time that counts.
  for (int i = 0; i < 10; ++i) world.tick(0.002f);
  EXPECT_EQ(p.steps, 63) << "0.01 s of short frames: two more steps";
}

TEST_F(ScheduleTest, RoutinesEndOnRemovalAndOnDeactivationAndDoNotResume) {
  Timer& removed = make();
  removed.startRoutine(removed.FrameCounter());
  Timer& deactivated = make();
  deactivated.startRoutine(deactivated.FrameCounter());
  test::runFrames(world, 3);
  EXPECT_EQ(deactivated.steps, 4);
  world.destroy(&removed.gameObject());
  deactivated.gameObject().setActive(false);
  // The one left belongs to the destroyed object, which is still counted until the frame ends.
  EXPECT_EQ(world.routineCount(), 1u);  // deactivation ends it at once; removal at frame end
  test::runFrames(world, 3);
  EXPECT_EQ(world.routineCount(), 0u);
  deactivated.gameObject().setActive(true);
  test::runFrames(world, 3);
  EXPECT_EQ(deactivated.steps, 4) << "a routine never resumes after its object was deactivated";
}

TEST_F(ScheduleTest, FinishedRoutinesAreReleased) {
  Timer& t = make();
  t.startRoutine(t.Finite());
  test::runSeconds(world, 0.2);
  EXPECT_EQ(t.steps, 2);
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(ScheduleTest, StoppingARoutineFromItsOwnStepIsSafe) {
  struct SelfStop : Component {
    RoutineId id = 0;
    int n = 0;
    Routine Run() {
      for (;;) {
        // stopRoutine is called from inside the running body, which carries on to the co_await and
        // is not resumed from there, so n stays at 3.
        if (++n == 3) stopRoutine(id);
        co_await nextFrame();
      }
    }
  };
  auto& s = world.createObject("s").addComponent<SelfStop>();
  // The first step runs inside startRoutine, before id is assigned. The routine may use id only
  // from a later step, and it does so at the third.
  s.id = s.startRoutine(s.Run());
  // Without the stop, five frames would bring n to 6.
  test::runFrames(world, 5);
  EXPECT_EQ(s.n, 3);
  EXPECT_EQ(world.routineCount(), 0u);
}

}  // namespace
}  // namespace qb
