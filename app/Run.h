#pragma once

#include "app/Options.h"

namespace tessaro::app {

// Runs the game as the options ask; the process's exit status.
int Run(const Options& options);

}  // namespace tessaro::app
