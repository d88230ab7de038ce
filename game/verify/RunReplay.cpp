#include "game/verify/RunReplay.h"

#include <memory>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "game/core/ConstantVariable.h"
#include "game/replay/RunRecorder.h"
#include "game/scenes/Scenes.h"

namespace tessaro {

ReplayOutcome ReplayRun(const RunRecord& record, const std::filesystem::path& dataFolder) {
  ReplayOutcome outcome;
  engine::Engine engine({.dataDir = {}, .seed = 1, .logToStderr = false});
  SceneOptions options{.language = record.language,
                       .dataFolder = dataFolder,
                       .ads = AdsMode::None,
                       .replay = std::make_shared<RunRecord>(record)};
  RegisterScenes(engine, options);
  // The boot scene puts up the services; the scene "Game" is then built the way it was in
  // play: by an asynchronous load in the first step, or by a reload between two frames.
  engine.LoadScene(kBootScene);
  if (record.builtAsync) {
    engine.LoadSceneAsync(kGameScene);
  } else {
    engine.LoadScene(kGameScene);
    engine.ui().Layout();
  }
  engine::Input& input = engine.input();
  size_t next = 0, nextLength = 0;
  for (uint32_t step = 0; step < record.stepCount; ++step) {
    for (; next < record.inputs.size() && record.inputs[next].step == step; ++next) {
      const StepInput& in = record.inputs[next];
      const glm::vec2 at{in.x, in.y};
      switch (in.kind) {
        case StepInput::Kind::Down:
          input.QueuePointerDown(at);
          break;
        case StepInput::Kind::Up:
          input.QueuePointerUp(at);
          break;
        case StepInput::Kind::Move:
          input.QueuePointerMove(at);
          break;
        case StepInput::Kind::Back:
          input.QueueBack();
          break;
      }
    }
    float seconds = RunRecord::kStepSeconds;
    if (nextLength < record.lengths.size() && record.lengths[nextLength].step == step) {
      seconds = record.lengths[nextLength++].seconds;
    }
    engine.Tick(seconds);
  }
  // The run the record names, as the replay saw it (kept by value: the engine goes first).
  std::optional<RunRecorder::Run> run;
  if (const RunRecorder* recorder = engine.FindObjectOfType<RunRecorder>()) {
    for (const RunRecorder::Run& r : recorder->runs()) {
      if (r.beganStep == record.runBeganStep) run = r;
    }
  }
  if (!run) {
    outcome.error = "the run never began at the step the record gives";
  } else if (!run->ended || run->endedStep != record.stepCount) {
    outcome.error = "the run did not end where the record ends";
  } else {
    outcome.score = run->score;
    outcome.difficulty = run->difficulty;
    outcome.resumed = run->resumed;
    outcome.simulatedSeconds = record.SecondsFrom(record.runBeganStep);
  }
  ConstantVariable::ResetFlags();
  return outcome;
}

}  // namespace tessaro
