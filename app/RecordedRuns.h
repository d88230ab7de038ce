#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "game/core/GameTypes.h"
#include "game/replay/FinishedRun.h"

namespace tessaro::app {

struct RecordedRunsPlan {
  uint32_t seed = 1;
  size_t runs = 1;  // stop once this many runs have ended
  GameDifficulty difficulty = GameDifficulty::MEDIUM;
  float skill = 0.85f;
  uint64_t maxFrames = 60 * 60 * 12;
  std::filesystem::path sceneData;  // the game's data folder
  std::filesystem::path dataDir;    // the player's store, best a fresh folder
  // The length of each step, by frame; none: the fixed 1/60 s of headless play.
  std::function<float(uint64_t frame)> stepSeconds{};
  // Every run began is listed here too, by id.
  std::vector<std::string>* began = nullptr;
};

// Plays the bot headless, through the pointer, in fixed 1/60 s steps, and gives back the runs
// that ended with their records, as the outbox would get them. The engine is gone when this
// returns, as it is on the score service: a replay shares nothing with play.
std::vector<FinishedRun> PlayRecordedRuns(const RecordedRunsPlan& plan);

}  // namespace tessaro::app
