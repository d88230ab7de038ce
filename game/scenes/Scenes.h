#pragma once

namespace engine {
class Engine;
}

namespace tessaro {

inline constexpr const char* kBootScene = "Boot";
inline constexpr const char* kGameScene = "Game";
inline constexpr const char* kTutorialScene = "Tutorial";

// Registers the builders of the game's scenes and its resource templates.
void RegisterScenes(engine::Engine& engine);

}  // namespace tessaro
