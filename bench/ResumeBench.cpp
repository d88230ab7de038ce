// The resume of a stored run of ten blocks: the button press and the frame that finishes it
// (the rebuild, the end-of-frame step that stands the character on its block, restores the
// counters and stores the run again). Target: under 2 ms of game work.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "game/core/ConstantVariable.h"
#include "game/core/ContinueData.h"
#include "game/flow/GameController.h"
#include "game/scenes/Scenes.h"
#include "tests/support/TempDir.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::string TenBlocks() {
  tessaro::ContinueData run;
  for (int i = 0; i < 10; ++i) {
    // Alternating forward and left, as a run goes.
    const float x = -2.5f * static_cast<float>(i / 2);
    const float z = 2.5f * static_cast<float>((i + 1) / 2);
    const std::string pos = tessaro::ConstantVariable::Vecter3Tostring({x, 0.0f, z});
    run.blockData.push_back(tessaro::ToJsonText(
        tessaro::BlockData{.id = i % 3, .pos = pos, .DorC = i == 9 ? "Coin" : ""}));
  }
  run.blockDir = 1;
  run.score = 40;
  run.blocksCounter = 6;
  run.DiamondBlockList = {3};
  run.CoinBlockList = {5, 2};
  return tessaro::ToJsonText(run);
}

void BM_ResumeTenBlocks(benchmark::State& state) {
  tessaro::test::TempDir dir;
  engine::Engine engine({.dataDir = dir.path(), .seed = 1, .logToStderr = false});
  tessaro::RegisterScenes(engine);
  const std::string snapshot = TenBlocks();
  for (auto _ : state) {
    state.PauseTiming();
    tessaro::ConstantVariable::needStartScreen = true;
    tessaro::ConstantVariable::set_ContinueData(snapshot);
    engine.LoadScene(tessaro::kGameScene);
    engine.Tick(kFrame);
    auto* gc = engine.FindObjectOfType<tessaro::GameController>();
    state.ResumeTiming();
    gc->ClickToPreviousGame();
    engine.Tick(kFrame);
  }
  tessaro::ConstantVariable::Unbind(engine);
}
BENCHMARK(BM_ResumeTenBlocks)->Unit(benchmark::kMicrosecond);

}  // namespace
