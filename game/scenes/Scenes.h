#pragma once

#include <filesystem>

#include "game/services/LocalAds.h"

namespace engine {
class Engine;
}

namespace tessaro {

inline constexpr const char* kBootScene = "Boot";
inline constexpr const char* kGameScene = "Game";
inline constexpr const char* kTutorialScene = "Tutorial";

struct SceneOptions {
  AdsMode ads = AdsMode::Normal;  // how the desktop's ad stand-ins behave
};

// Registers the builders of the game's scenes and its resource templates, with the scene data
// read from `dataFolder` (game.json, levels.json, texts.json, services.json), or from the folder
// DataDir() finds.
void RegisterScenes(engine::Engine& engine, const std::filesystem::path& dataFolder,
                    const SceneOptions& options = {});
void RegisterScenes(engine::Engine& engine);

}  // namespace tessaro
