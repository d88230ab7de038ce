// Runs recorded as the bot plays them replay, headless, to the same score; a changed record
// does not.
#include "game/verify/RunReplay.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "game/replay/DataVersion.h"
#include "game/replay/RunRecord.h"
#include "tests/support/RecordedRuns.h"

namespace tessaro::test {
namespace {

const std::filesystem::path& kData = kGameData;

RunRecord Decoded(const FinishedRun& run) {
  DecodeResult decoded = DecodeRunRecord(run.record);
  EXPECT_TRUE(decoded.record) << decoded.error;
  return decoded.record.value_or(RunRecord{});
}

void ExpectReplaysMatch(const std::vector<FinishedRun>& runs, GameDifficulty difficulty) {
  int64_t total = 0;
  for (const FinishedRun& run : runs) {
    total += run.score;
    const RunRecord record = Decoded(run);
    EXPECT_EQ(record.runId, run.runId);
    EXPECT_EQ(record.dataVersion, DataVersion(kData));
    EXPECT_EQ(record.difficulty, run.difficulty);
    const ReplayOutcome outcome = ReplayRun(record, kData);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.score, run.score);
    EXPECT_EQ(outcome.difficulty, static_cast<int>(difficulty));
    EXPECT_FALSE(outcome.resumed);
    EXPECT_GT(outcome.simulatedSeconds, 0.0);
  }
  EXPECT_GT(total, 0) << "runs that score nothing prove little";
}

TEST(RunReplayTest, RecordedRunsReplayToTheScoreTheGameCounted) {
  const std::vector<FinishedRun> medium = PlayRuns(11, 3, GameDifficulty::MEDIUM);
  ASSERT_GE(medium.size(), 3u);
  ExpectReplaysMatch(medium, GameDifficulty::MEDIUM);
  const std::vector<FinishedRun> hard = PlayRuns(12, 3, GameDifficulty::HARD);
  ASSERT_GE(hard.size(), 3u);
  ExpectReplaysMatch(hard, GameDifficulty::HARD);
}

TEST(RunReplayTest, StepsOfOtherLengthsAreRecordedAndReplayed) {
  // A window's loop: mostly 1/60 s, a slow frame now and then, and a long step where the
  // screen stood still and the loop slept.
  const auto uneven = [](uint64_t frame) {
    if (frame % 97 == 0) return 1.0f / 30.0f;
    if (frame % 611 == 0) return 25.0f / 60.0f;
    return 1.0f / 60.0f;
  };
  const std::vector<FinishedRun> runs = PlayRuns(13, 3, GameDifficulty::MEDIUM, uneven);
  ASSERT_GE(runs.size(), 3u);
  for (const FinishedRun& run : runs) EXPECT_FALSE(Decoded(run).lengths.empty());
  ExpectReplaysMatch(runs, GameDifficulty::MEDIUM);
}

TEST(RunReplayTest, AnEditedRecordDoesNotReplayToTheClaimedScore) {
  std::vector<FinishedRun> runs = PlayRuns(12, 4, GameDifficulty::HARD);
  ASSERT_FALSE(runs.empty());
  // The best of them: a run that scored something.
  std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.score > b.score; });
  RunRecord record = Decoded(runs[0]);
  ASSERT_GT(runs[0].score, 0);
  // Every press held a little longer: the jumps go elsewhere.
  for (StepInput& in : record.inputs) {
    if (in.kind == StepInput::Kind::Up && in.step + 7 < record.stepCount) in.step += 7;
  }
  const ReplayOutcome edited = ReplayRun(record, kData);
  EXPECT_TRUE(edited.error != "" || edited.score != runs[0].score);
  // Cut short, the run has not ended where the record ends.
  RunRecord cut = Decoded(runs[0]);
  cut.stepCount -= 60;
  EXPECT_NE(ReplayRun(cut, kData).error, "");
}

}  // namespace
}  // namespace tessaro::test
