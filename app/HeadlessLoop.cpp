/*
 * Runs the engine for a given number of fixed steps without waiting on real time. The pacer
 * decides whether the next tick is one step or a jump over a still stretch, and each tick's
 * activity is reported back to it for that choice.
 */
#include "app/HeadlessLoop.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/FramePacer.h"

namespace tessaro::app {

void RunHeadlessLoop(engine::Engine& engine, uint64_t frames, const TickWatch& watch,
                     std::vector<double>* micros) {
  using engine::FramePacer;
  const double end = static_cast<double>(frames) * FramePacer::kStep;
  FramePacer pacer(0.0);
  uint64_t steps = 0;
  while (steps < frames) {
    double now = pacer.reached() + FramePacer::kStep;
    int due = 1;
    if (pacer.still()) {
      // With no wake time set, the sleep runs to the end of the run.
      now = std::min(pacer.wakeAt().value_or(end), end);
      due = pacer.StepsAfterSleep(now);
    }
    // A jump may not overshoot the count: 10 steps due with 3 left become 3.
    due = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(due), frames - steps));
    const auto start = std::chrono::steady_clock::now();
    engine.Tick(static_cast<float>(due * FramePacer::kStep));
    const auto stop = std::chrono::steady_clock::now();
    if (micros) micros->push_back(std::chrono::duration<double, std::micro>(stop - start).count());
    steps += static_cast<uint64_t>(due);
    // What the watch does counts as part of the tick, so it is in the report that follows.
    const bool goOn = !watch || watch(engine);
    pacer.Ticked(due, now, engine.activity(), engine.time().unscaledTime, false);
    if (!goOn) return;
  }
}

}  // namespace tessaro::app
