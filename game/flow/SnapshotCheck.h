#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "game/core/ContinueData.h"

namespace tessaro {

// A saved run that can be rebuilt as it stands: every block read, its template known, its
// position three finite numbers.
struct ResumableRun {
  ContinueData record;
  std::vector<BlockData> blocks;     // the entries of record.blockData, read
  std::vector<glm::vec3> positions;  // each block's world position
};

// What a run can hold, from the game's data: a saved run beyond it was not written by the game.
struct RunLimits {
  size_t blocks = 1000;     // blocks on screen: far more than resumes and landings can pile up
  int segment = 10000;      // the longest segment a goal sets, and so its counter and schedule
  int coins = 10000;        // coins a segment can carry: one pickup a block at the best value
  int diamonds = 10000;     // the same for diamonds
  int score = 100'000'000;  // a run of over a year of landings at the highest points
};

struct SnapshotCheck {
  std::optional<ResumableRun> run;  // none when the text cannot be resumed
  std::string problem;              // why not, for the log
};

// Reads the stored text of a run completely before anything on screen changes, so that a
// damaged snapshot is refused whole instead of leaving a half-built course. `templateIds` are
// the ids of the spawner's block templates.
SnapshotCheck CheckSnapshot(std::string_view text, const std::vector<int>& templateIds,
                            const RunLimits& limits = {});

}  // namespace tessaro
