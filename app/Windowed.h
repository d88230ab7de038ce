#pragma once

#include "app/Options.h"

namespace engine {
class Engine;
}

namespace tessaro::app {

// Runs the engine in a window until it is closed (or `options.frames` frames ran); with
// `options.screenshot` set, draws off screen instead, writes the last frame as a PNG and
// prints what the frames cost. The process's exit status.
int RunWindowed(const Options& options, engine::Engine& engine);

}  // namespace tessaro::app
