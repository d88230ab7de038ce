/*
 * Gives tests finished runs to feed to whatever consumes them, by passing a seed, a run count and
 * a difficulty to the app's own run player and checking the ids that come back. The play uses a
 * throwaway data folder, so callers keep just the returned vector.
 */
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/RecordedRuns.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {

inline const std::filesystem::path kGameData = std::filesystem::path(TESSARO_SOURCE_DIR) / "data";

// Runs the bot played headless until `runs` of them ended, each with its record.
inline std::vector<FinishedRun> PlayRuns(uint32_t seed, size_t runs, GameDifficulty difficulty,
                                         std::function<float(uint64_t)> stepSeconds = {}) {
  TempDir dir;
  std::vector<std::string> began;
  const std::vector<FinishedRun> ended = app::PlayRecordedRuns({.seed = seed,
                                                                .runs = runs,
                                                                .difficulty = difficulty,
                                                                .skill = 0.7f,
                                                                .sceneData = kGameData,
                                                                .dataDir = dir.path(),
                                                                .stepSeconds = stepSeconds,
                                                                .began = &began});
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. A mismatch
  // fails the test but the runs are still returned, and their number is left for the caller to
  // check.
  for (const FinishedRun& run : ended) {
    EXPECT_EQ(run.runId.size(), 32u);
    EXPECT_NE(std::find(began.begin(), began.end(), run.runId), began.end());
  }
  return ended;
}

}  // namespace tessaro::test
