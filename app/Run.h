#pragma once

#include "app/Options.h"
#include "game/scenes/Scenes.h"

namespace tessaro::app {

// Runs the game as the options ask; the process's exit status.
int Run(const Options& options);
// The scenes' options the game's options ask for (language, scene data, ad stand-ins).
SceneOptions SceneOptionsFor(const Options& options);

}  // namespace tessaro::app
