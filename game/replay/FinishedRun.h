#pragma once

#include <cstdint>
#include <string>

namespace tessaro {

// A run that ended, with the record that proves its score to the score service.
struct FinishedRun {
  std::string runId;        // 32 lowercase hex digits, drawn when the run began
  int difficulty = 0;       // GameDifficulty: 1 easy, 2 medium, 3 hard
  int64_t score = 0;        // the score the game counted
  int64_t endedAtUnix = 0;  // wall-clock seconds (UTC) when the run ended
  std::string record;       // EncodeRunRecord's bytes
};

// Where the game hands runs as they begin and end: the outbox that posts them to the service.
class RunSink {
 public:
  virtual ~RunSink() = default;
  virtual void RunBegan(const std::string& runId, int difficulty) = 0;
  virtual void RunEnded(const FinishedRun& run) = 0;
};

}  // namespace tessaro
