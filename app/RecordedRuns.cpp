/*
 * Plays the bot on an engine of its own, tick by tick, while a local sink gathers each run
 * reported to it as ended. The loop stops at plan.runs ended runs or after plan.maxFrames ticks,
 * so fewer runs than asked for may come back.
 */
#include "app/RecordedRuns.h"

#include "app/Autoplay.h"
#include "engine/core/Engine.h"
#include "game/core/ConstantVariable.h"
#include "game/scenes/Scenes.h"

namespace tessaro::app {

namespace {

struct CollectingSink : RunSink {
  std::vector<std::string>* began = nullptr;
  std::vector<FinishedRun> ended;
  void RunBegan(const std::string& runId, int /*difficulty*/) override {
    if (began) began->push_back(runId);
  }
  void RunEnded(const FinishedRun& run) override { ended.push_back(run); }
};

}  // namespace

std::vector<FinishedRun> PlayRecordedRuns(const RecordedRunsPlan& plan) {
  // Declared outside the engine's block: the scenes are given its address, so it must outlive the
  // engine.
  CollectingSink sink;
  sink.began = plan.began;
  ConstantVariable::ResetFlags();
  {
    engine::Engine engine({.dataDir = plan.dataDir, .seed = plan.seed, .logToStderr = false});
    RegisterScenes(engine, {.dataFolder = plan.sceneData, .runSink = &sink});
    ConstantVariable::set_tutorialComplete(1);
    engine.LoadScene(kBootScene);
    auto bot = StartAutoplay(engine, plan.skill, plan.seed, plan.difficulty);
    for (uint64_t i = 0; i < plan.maxFrames && sink.ended.size() < plan.runs; ++i) {
      engine.Tick(plan.stepSeconds ? plan.stepSeconds(i) : 1.0f / 60.0f);
    }
    ConstantVariable::Unbind(engine);
  }
  ConstantVariable::ResetFlags();
  return std::move(sink.ended);
}

}  // namespace tessaro::app
