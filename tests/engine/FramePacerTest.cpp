// How a frame loop is paced by its clock: whole steps while something moves, a sleep on a
// still screen until what is due, and one tick that covers the sleep.
#include "engine/core/FramePacer.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace engine_test {
namespace {

using engine::Activity;
using engine::FramePacer;
constexpr double kStep = FramePacer::kStep;

TEST(FramePacerTest, TicksCoverWholeStepsByTheClock) {
  struct Case {
    const char* what;
    double elapsedSteps;  // clock time since the last tick, in steps
    int steps;
  };
  const Case cases[] = {
      {"a display faster than the steps waits", 0.5, 0},
      {"a refresh a little early still ticks once", 0.8, 1},
      {"one refresh, one step", 1.0, 1},
      {"a refresh a little late is still one step", 1.2, 1},
      {"a missed refresh is made up", 2.0, 2},
      {"a stall is made up only so far", 40.0, FramePacer::kMostCatchUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FramePacer pacer(10.0);
    EXPECT_EQ(pacer.StepsDue(10.0 + c.elapsedSteps * kStep), c.steps);
  }
}

TEST(FramePacerTest, AStallBeyondTheCatchUpIsDroppedNotRunLater) {
  FramePacer pacer(0.0);
  const double now = 2.0;  // two seconds without a tick
  const int steps = pacer.StepsDue(now);
  pacer.Ticked(steps, now, Activity{.moving = true, .nextDue = {}}, 0.0, false);
  EXPECT_EQ(pacer.StepsDue(now), 0) << "the game goes on from now";
  EXPECT_EQ(pacer.StepsDue(now + kStep), 1);
}

TEST(FramePacerTest, OnlyTwoStillTicksInARowLetTheLoopSleep) {
  FramePacer pacer(0.0);
  pacer.Ticked(1, kStep, Activity{}, kStep, false);
  EXPECT_FALSE(pacer.still()) << "a resting body may be about to fall";
  pacer.Ticked(1, 2 * kStep, Activity{}, 2 * kStep, true);
  EXPECT_FALSE(pacer.still()) << "the picture changed";
  pacer.Ticked(1, 3 * kStep, Activity{}, 3 * kStep, false);
  pacer.Ticked(1, 4 * kStep, Activity{}, 4 * kStep, false);
  EXPECT_TRUE(pacer.still());
  EXPECT_FALSE(pacer.wakeAt().has_value()) << "nothing due: only input wakes it";
}

TEST(FramePacerTest, ASleepEndsAtWhatIsDueAndItsTickCoversTheSleep) {
  FramePacer pacer(100.0);
  // The game's unscaled clock reads 5 s where the loop's clock reads 100 s.
  const Activity dueSoon{.moving = false, .nextDue = 5.0 + kStep + 2.5};
  pacer.Ticked(1, 100.0 + kStep, dueSoon, 5.0 + kStep, false);
  pacer.Ticked(1, 100.0 + 2 * kStep, Activity{.moving = false, .nextDue = 5.0 + kStep + 2.5},
               5.0 + 2 * kStep, false);
  ASSERT_TRUE(pacer.still());
  ASSERT_TRUE(pacer.wakeAt().has_value());
  EXPECT_NEAR(*pacer.wakeAt(), 100.0 + kStep + 2.5, 1e-9) << "the due time on the loop's clock";
  // Woken on time: one tick reaches the due moment (2.5 s less the step already made);
  // woken early by input: one step.
  EXPECT_EQ(pacer.StepsAfterSleep(*pacer.wakeAt()), 149);
  EXPECT_EQ(pacer.StepsAfterSleep(100.0 + 2 * kStep + 0.001), 1);
  // An hour's sleep is one tick, not an hour of ticks.
  EXPECT_EQ(pacer.StepsAfterSleep(100.0 + 2 * kStep + 3600.0), 216000);
}

TEST(FramePacerTest, TheTickAfterASleepIsFollowedByOneMoreBeforeTheNextSleep) {
  FramePacer pacer(0.0);
  pacer.Ticked(1, kStep, Activity{}, kStep, false);
  pacer.Ticked(1, 2 * kStep, Activity{}, 2 * kStep, false);
  ASSERT_TRUE(pacer.still());
  // The wake brought a change that something earlier in the frame could not see yet.
  pacer.Ticked(pacer.StepsAfterSleep(1.0), 1.0, Activity{}, 1.0, false);
  EXPECT_FALSE(pacer.still());
  pacer.Ticked(1, 1.0 + kStep, Activity{}, 1.0 + kStep, false);
  EXPECT_TRUE(pacer.still());
}

}  // namespace
}  // namespace engine_test
