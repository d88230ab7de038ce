// The bot on a first launch: it goes through the tutorial as a new player would, then plays.
#include "app/Autoplay.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/core/ConstantVariable.h"
#include "game/core/PlayerController.h"
#include "game/scenes/Scenes.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

using Outcome = app::TutorialStats::Outcome;

// The parameter says whether the bot skips the tutorial. The folder is declared before the engine
// and so is destroyed after it.
class TutorialAutoplayTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // These flags are static and outlive an engine, so values left by an earlier test are cleared
    // before the new one starts.
    ConstantVariable::ResetFlags();
    engine_ = std::make_unique<engine::Engine>(
        engine::EngineConfig{.dataDir = dir_.path(), .seed = 9, .logToStderr = false});
    RegisterScenes(*engine_);
    engine_->LoadScene(kBootScene);
  }
  void TearDown() override {
    // Unbinding needs the engine, so it comes before the reset.
    ConstantVariable::Unbind(*engine_);
    engine_.reset();
  }

  TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_P(TutorialAutoplayTest, GoesThroughTheTutorialIntoTheGame) {
  const bool skip = GetParam();
  const auto bot = app::StartAutoplay(*engine_, 1.0f, 9, GameDifficulty::MEDIUM, skip);
  bool sawTutorial = false;
  // 2400 ticks of a sixtieth of a second make 40 seconds of game time, enough for the tutorial and
  // some play after it.
  for (int i = 0; i < 2400; ++i) {
    engine_->Tick(1.0f / 60.0f);
    // Kept once true, as the tutorial scene is gone by the time the loop ends.
    sawTutorial = sawTutorial || engine_->activeScene().name() == kTutorialScene;
  }
  EXPECT_TRUE(sawTutorial);
  const app::TutorialStats& t = bot->tutorialStats();
  if (skip) {
    EXPECT_EQ(t.outcome, Outcome::Skipped);
    EXPECT_EQ(t.landings, 0u);
    EXPECT_EQ(t.earlyReleases, 0u);
  } else {
    EXPECT_EQ(t.outcome, Outcome::Completed);
    EXPECT_EQ(t.landings, 5u);
    EXPECT_EQ(t.earlyReleases, 1u);
  }
  EXPECT_EQ(ConstantVariable::tutorialComplete(), 1);
  EXPECT_EQ(engine_->activeScene().name(), kGameScene);
  // The game's own counts start after the tutorial: its landings are not among them.
  EXPECT_GT(bot->stats().landingsOnNewBlock, 0u);
  EXPECT_EQ(bot->stats().misses, 0u);
}

// Bool() runs the test with false and then true, named Played and Skipped.
INSTANTIATE_TEST_SUITE_P(PlayedOrSkipped, TutorialAutoplayTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Skipped" : "Played"; });

}  // namespace
}  // namespace tessaro::test
