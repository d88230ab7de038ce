#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "game/core/SceneNames.h"

#include "game/core/SceneNames.h"

#include "game/services/LocalAds.h"

namespace engine {
class Engine;
}

namespace tessaro {

struct SceneOptions {
  std::optional<int> language{};       // 0 English, 1 Chinese; none follows the system language
  std::filesystem::path dataFolder{};  // empty: the folder DataDir() finds
  AdsMode ads = AdsMode::Normal;       // how the desktop's ad stand-ins behave
  std::string scoreService{};          // the score service's address, over services.json's
};

// Registers the builders of the game's scenes and its resource templates, with the scene data
// read from `options.dataFolder` (game.json, levels.json, texts.json, services.json), or from
// the folder DataDir() finds.
void RegisterScenes(engine::Engine& engine, const SceneOptions& options = {});

}  // namespace tessaro
