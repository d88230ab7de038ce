#pragma once

#include <cstddef>
#include <optional>
#include <span>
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

// The same reading for the resume itself, without the heap: the text is read in place into
// records that keep their room from one resume to the next. It vouches only for a text it has
// read whole and found resumable under the same rules as CheckSnapshot; anything else (a
// damaged snapshot, a longer course than its room, a form of JSON it leaves alone: a byte
// order mark, a member written twice, very deep nesting, a number only a double can tell) is
// for CheckSnapshot to read and, if need be, refuse with its reason.
class SavedRunReader {
 public:
  // Room for `blocks` blocks, made now rather than at the resume.
  explicit SavedRunReader(size_t blocks);

  // The run, valid until the next Read; none when CheckSnapshot is to decide.
  const ResumableRun* Read(std::string_view text, std::span<const int> templateIds,
                           const RunLimits& limits = {});

 private:
  bool ReadRecord(std::string_view text);
  bool ReadBlocks(std::span<const int> templateIds);
  // Every record back in the spares, so that the next run's records take their room.
  void Empty();

  size_t room_;
  ResumableRun run_;
  std::vector<std::string> spareTexts_;
  std::vector<BlockData> spareBlocks_;
  std::string key_;  // a member's name, unescaped
};

}  // namespace tessaro
