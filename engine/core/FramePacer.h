#pragma once

#include <optional>

namespace engine {

struct Activity;

// Paces a frame loop by a clock it is handed (seconds of a monotonic clock), so the window
// with its real clock and a headless run with a clock of its own run one loop.
//
// Every tick covers a whole number of fixed steps, so the game advances by the same steps
// wherever it runs and a run can be replayed from its inputs and its tick lengths. While
// something moves, ticks follow the clock a step at a time; after a stall at most
// kMostCatchUp steps are made up at once and the rest of the stall is dropped, so nothing is
// flung. Once the engine has reported a still screen for two ticks in a row (a body resting
// with no speed may be about to fall), the loop may sleep until the earliest due moment or
// input, never past it; the tick after the sleep covers the whole time slept in one go, so
// nothing piles up to run at once on return.
class FramePacer {
 public:
  static constexpr double kStep = 1.0 / 60.0;
  static constexpr int kMostCatchUp = 3;

  // `mostCatchUp`: the most steps one tick makes up while something moves (a loop capped
  // below the step rate needs more).
  explicit FramePacer(double now, int mostCatchUp = kMostCatchUp)
      : reached_(now), mostCatchUp_(mostCatchUp) {}

  // The steps a tick at `now` covers while something moves: 0 while the next step is not due
  // (a display faster than the steps), at most the catch-up.
  int StepsDue(double now) const;
  // The clock time from which the next step is due.
  double nextStepAt() const;
  // The clock time the game has been ticked up to.
  double reached() const { return reached_; }
  // The steps a tick at `now` covers after a sleep: the whole time since the last tick, as a
  // whole number of steps rounded up, at least one.
  int StepsAfterSleep(double now) const;

  // Records a tick of `steps` steps made at `now`, and what the engine reported after it:
  // its activity, its unscaled time, and whether the drawn picture changed (a window compares
  // pictures too; headless, pass false).
  void Ticked(int steps, double now, const Activity& activity, double unscaledTime,
              bool pictureChanged);

  // Whether the loop may sleep now instead of ticking.
  bool still() const { return stillTicks_ >= 2; }
  // While still: the clock time by which the next tick must run for what is due; none when
  // only input can change anything.
  std::optional<double> wakeAt() const { return wakeAt_; }

 private:
  double reached_;  // the clock time the game has been ticked up to
  int mostCatchUp_;
  int stillTicks_ = 0;
  std::optional<double> wakeAt_;
};

}  // namespace engine
