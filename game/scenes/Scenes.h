#pragma once

#include <optional>

#include "game/core/SceneNames.h"

namespace engine {
class Engine;
}

namespace tessaro {

struct SceneOptions {
  std::optional<int> language;  // 0 English, 1 Chinese; none follows the system language
};

// Registers the builders of the game's scenes and its resource templates.
void RegisterScenes(engine::Engine& engine, const SceneOptions& options = {});

}  // namespace tessaro
