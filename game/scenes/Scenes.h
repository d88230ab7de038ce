#pragma once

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

// Registers the builders of the game's scenes and its resource templates.
void RegisterScenes(engine::Engine& engine, const SceneOptions& options = {});

}  // namespace tessaro
