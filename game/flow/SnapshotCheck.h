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

struct SnapshotCheck {
  std::optional<ResumableRun> run;  // none when the text cannot be resumed
  std::string problem;              // why not, for the log
};

// Reads the stored text of a run completely before anything on screen changes, so that a
// damaged snapshot is refused whole instead of leaving a half-built course. `templateIds` are
// the ids of the spawner's block templates.
SnapshotCheck CheckSnapshot(std::string_view text, const std::vector<int>& templateIds);

}  // namespace tessaro
