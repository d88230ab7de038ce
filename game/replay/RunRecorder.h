#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "game/replay/FinishedRun.h"
#include "game/replay/RunRecord.h"

namespace engine {
class Engine;
}

namespace tessaro {

class LevelProgressManager;

// The state a run of the scene "Game" starts from, taken as the scene is built (in play) or
// put back from a record (in a replay), and the seed the random source starts the scene with.
RunRecord TakeRunStart(engine::Engine& engine, const std::string& dataVersion);
void ApplyRunStart(engine::Engine& engine, const RunRecord& start);

// Keeps, from the build of the scene "Game", what its runs depend on: every step's inputs,
// the steps that are not 1/60 s and the answers of the ad networks. A run begins when play
// begins (a start, a restart, a revive) and ends at the game-over panel; then its record goes
// to `sink`. A run that resumes a saved one is not sent: the saved run's counters come from
// the store, which no replay can prove.
class RunRecorder : public engine::Behaviour<RunRecorder> {
 public:
  // Where finished runs go; none keeps nothing. Wired by the scene builder.
  RunSink* sink = nullptr;
  // In a replay nothing is sent: the runs are only noted, for the verifier to compare.
  bool replaying = false;
  engine::Ref<LevelProgressManager> progress;

  // A run as this scene saw it.
  struct Run {
    std::string runId;
    uint32_t beganStep = 0;
    uint32_t endedStep = 0;  // steps simulated when it ended (its last one included)
    int difficulty = 0;
    int64_t score = 0;
    bool resumed = false;  // began by resuming a saved run
    bool ended = false;
  };

  // The state the scene was built from; the steps are counted from here.
  void Begin(RunRecord start);
  // Play began: `revived` when a fallen character was put back, so the run goes on.
  void OnRunBegan(bool revived);
  void OnGameOver();

  const std::vector<Run>& runs() const { return runs_; }
  uint32_t steps() const { return record_.stepCount; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void NoteAdRequests();
  void RecordInputs();
  bool OutsideScreenUp() const;

  RunRecord record_;
  std::vector<Run> runs_;
  static constexpr size_t kRunsOfAStay = 64;
  static constexpr size_t kRunIdLength = 32;
  std::vector<std::string> spareIds_;  // ids' room for the runs to come
  FinishedRun finished_;               // what a game over hands the sink, in kept room
  uint64_t awakeFrame_ = 0;
  bool checkResume_ = false;
  bool held_ = false;  // the pointer as the record has it
  uint64_t adsRequested_ = 0, videosShown_ = 0, interstitialsShown_ = 0;
};

}  // namespace tessaro
