// The saved run as the start screen's continue reads it. Any stored text is either refused with
// a reason or gives a run that can be rebuilt whole: every block read, its template known, its
// position finite. A run that was accepted, written again and read again is the same run. The
// reading in place that the resume uses never resumes a text that is refused, nor reads a run
// differently.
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

bool SameRun(const tessaro::ResumableRun& a, const tessaro::ResumableRun& b) {
  if (!SameRecord(a.record, b.record) || a.positions != b.positions ||
      a.blocks.size() != b.blocks.size()) {
    return false;
  }
  for (size_t i = 0; i < a.blocks.size(); ++i) {
    const tessaro::BlockData& x = a.blocks[i];
    const tessaro::BlockData& y = b.blocks[i];
    if (x.id != y.id || x.pos != y.pos || x.DorC != y.DorC) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const tessaro::SnapshotCheck check = CheckSnapshot(text, kTemplates);
  // One reader for every input, as the resume keeps one: what one text leaves in its room must
  // not show in the next.
  static tessaro::SavedRunReader reader(11);
  if (const tessaro::ResumableRun* inPlace = reader.Read(text, kTemplates)) {
    Require(check.run.has_value());
    Require(SameRun(*inPlace, *check.run));
  }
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
