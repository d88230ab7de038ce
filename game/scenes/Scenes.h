#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <memory>

#include "game/core/SceneNames.h"
#include "game/replay/FinishedRun.h"
#include "game/replay/RunRecord.h"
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
  // Where the runs of the scene "Game" go as they begin and end (the outbox); none keeps none.
  RunSink* runSink = nullptr;
  // A replay: the scene "Game" starts from this record's state, the ads answer as it says,
  // and no run is sent anywhere.
  std::shared_ptr<const RunRecord> replay{};
};

// Registers the builders of the game's scenes and its resource templates, with the scene data
// read from `options.dataFolder` (game.json, levels.json, texts.json, services.json), or from
// the folder DataDir() finds.
void RegisterScenes(engine::Engine& engine, const SceneOptions& options = {});

}  // namespace tessaro
