#pragma once

#include "app/HeadlessLoop.h"
#include "app/Options.h"

namespace engine {
class Engine;
}

namespace tessaro::app {

// Runs the engine in a window until it is closed (or the game has covered `options.frames`
// steps of 1/60 s, still screens slept through included); with `options.screenshot` set,
// draws off screen instead, writes the last frame as a PNG and prints what the frames cost.
// The process's exit status.
int RunWindowed(const Options& options, engine::Engine& engine, const TickWatch& watch = {});

}  // namespace tessaro::app
