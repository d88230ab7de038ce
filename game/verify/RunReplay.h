#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "game/replay/RunRecord.h"

namespace tessaro {

// What a headless replay of a record came to, with the game's own scene and input path.
struct ReplayOutcome {
  // Empty when the run the record names began at its step and ended at its last one;
  // otherwise why not ("the run never began", "the run did not end where the record ends").
  std::string error;
  int64_t score = 0;
  int difficulty = 0;
  bool resumed = false;         // the run resumed a saved run: its counters came from the store
  double simulatedSeconds = 0;  // from the run's start to its end
};

// Replays `record` in a fresh engine that keeps nothing on disk, with the scene data in
// `dataFolder`. One replay at a time per process: the game's shared state is process-wide.
ReplayOutcome ReplayRun(const RunRecord& record, const std::filesystem::path& dataFolder);

}  // namespace tessaro
