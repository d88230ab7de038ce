#pragma once

#include <filesystem>

namespace engine {
class Engine;
}

namespace tessaro {

inline constexpr const char* kBootScene = "Boot";
inline constexpr const char* kGameScene = "Game";
inline constexpr const char* kTutorialScene = "Tutorial";

// Registers the builders of the game's scenes and its resource templates, with the scene data
// read from `dataFolder` (game.json, levels.json, texts.json), or from the folder DataDir() finds.
void RegisterScenes(engine::Engine& engine, const std::filesystem::path& dataFolder);
void RegisterScenes(engine::Engine& engine);

}  // namespace tessaro
