#pragma once

#include "game/core/SceneNames.h"

namespace engine {
class Engine;
}

namespace tessaro {

// Registers the builders of the game's scenes and its resource templates.
void RegisterScenes(engine::Engine& engine);

}  // namespace tessaro
