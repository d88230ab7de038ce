#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {
class Engine;
}

namespace tessaro::app {

// Told after every tick of a loop, as part of it (what it does is in the activity report that
// follows); answers whether the loop goes on.
using TickWatch = std::function<bool(engine::Engine&)>;

// The window's loop without a window: the same pacing on a clock of its own, which runs a
// step a tick while something moves and jumps to what is due (or to the end) on a still
// screen, as a window sleeps. Runs until the game has covered `frames` steps of 1/60 s or
// `watch` says stop; the main thread's time of each tick goes to `micros` when given.
void RunHeadlessLoop(engine::Engine& engine, uint64_t frames, const TickWatch& watch = {},
                     std::vector<double>* micros = nullptr);

}  // namespace tessaro::app
