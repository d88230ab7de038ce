// The saved run as the start screen's continue reads it. Any stored text is either refused with
// a reason or gives a run that can be rebuilt whole: every block read, its template known, its
// position finite. A run that was accepted, written again and read again is the same run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/core/ContinueData.h"
#include "game/flow/SnapshotCheck.h"

namespace {

using tessaro::CheckSnapshot;

void Require(bool holds) {
  if (!holds) std::abort();
}

// The shipped course's template ids.
const std::vector<int> kTemplates{0, 1, 2, 3, 4};

bool SameRecord(const tessaro::ContinueData& a, const tessaro::ContinueData& b) {
  return a.blockData == b.blockData && a.blockDir == b.blockDir && a.score == b.score &&
         a.diamond == b.diamond && a.coins == b.coins && a.blocksCounter == b.blocksCounter &&
         a.DiamondBlockList == b.DiamondBlockList && a.CoinBlockList == b.CoinBlockList;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const tessaro::SnapshotCheck check = CheckSnapshot(text, kTemplates);
  if (!check.run) {
    Require(!check.problem.empty());
    return 0;
  }
  const tessaro::ResumableRun& run = *check.run;
  Require(run.blocks.size() >= 2);
  Require(run.blocks.size() == run.record.blockData.size());
  Require(run.positions.size() == run.blocks.size());
  for (const auto& p : run.positions) {
    Require(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
  const std::string again = tessaro::ToJsonText(run.record);
  const tessaro::SnapshotCheck reread = CheckSnapshot(again, kTemplates);
  Require(reread.run.has_value());
  Require(SameRecord(reread.run->record, run.record));
  Require(tessaro::ToJsonText(reread.run->record) == again);
  return 0;
}
