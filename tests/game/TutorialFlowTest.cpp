/*
 * Plays the tutorial scene through to its exits and checks which scene follows and when the
 * completion is stored. The exits are the Continue control on the last card, the skip control, the
 * back key and Enter. A tap takes effect in the next frame, which stores the completion, and the
 * game scene is active one frame later, so the tests count frames between their checks. The boot
 * scene reads the same stored value to choose between tutorial and game.
 */
#include "game/core/ConstantVariable.h"
#include "game/flow/DesktopKeys.h"
#include "game/flow/SettingsHandler.h"
#include "tests/game/TutorialFixture.h"

namespace tessaro::test {
namespace {

class TutorialFlowTest : public TutorialFixture {
 protected:
  // The fifth landing ends the tutorial without turning input on again, which is why FullJump also
  // stops waiting once finished() holds.
  void PlayToTheEnd() {
    for (int landing = 1; landing <= 5; ++landing) FullJump();
    ASSERT_TRUE(finished());
  }
  // The press and the release of a tap on a control come in the next frame.
  void TapAndWaitFrame(engine::GameObject& control) {
    pointer_->Tap(control);
    Frames(1);
  }
  std::string active() const { return engine_->activeScene().name(); }
};

TEST_F(TutorialFlowTest, ContinueStoresTheCompletionBeforeTheGameLoads) {
  LoadTutorial();
  PlayToTheEnd();
  // Reaching the last card stores nothing yet; only the tap on Continue does.
  ASSERT_EQ(ConstantVariable::tutorialComplete(), 0);
  TapAndWaitFrame(*tutor().ContinueBtn);
  EXPECT_EQ(ConstantVariable::tutorialComplete(), 1);
  EXPECT_EQ(active(), kTutorialScene) << "stored while the tutorial is still the scene";
  Frames(1);
  EXPECT_EQ(active(), kGameScene);
}

TEST_F(TutorialFlowTest, SkipGoesToTheGameAndCountsTheTutorialDone) {
  LoadTutorial();
  Seconds(0.6f);
  TapAndWaitFrame(named("SkipBtn"));
  EXPECT_EQ(ConstantVariable::tutorialComplete(), 1);
  Frames(1);
  EXPECT_EQ(active(), kGameScene);
}

TEST_F(TutorialFlowTest, TheBackKeySkipsLikeTheSkipControl) {
  LoadTutorial();
  Seconds(0.6f);
  // Both presses arrive before the same frame and must come out as a single skip.
  pointer_->Back();
  pointer_->Back();
  Frames(1);
  EXPECT_EQ(ConstantVariable::tutorialComplete(), 1);
  Frames(1);
  EXPECT_EQ(active(), kGameScene);
}

TEST_F(TutorialFlowTest, EnterTakesTheLastCardsContinueAndNothingBeforeIt) {
  LoadTutorial();
  Seconds(0.6f);
  PressDesktopKey(*engine_, DesktopKey::Main);
  Frames(2);
  EXPECT_EQ(ConstantVariable::tutorialComplete(), 0) << "Enter is no skip";
  EXPECT_EQ(active(), kTutorialScene);
  PlayToTheEnd();
  Seconds(0.5f);
  PressDesktopKey(*engine_, DesktopKey::Main);
  // No frame is run here after the key, so the completion must be stored by the time
  // PressDesktopKey returns.
  EXPECT_EQ(ConstantVariable::tutorialComplete(), 1);
  Frames(2);
  EXPECT_EQ(active(), kGameScene);
}

TEST_F(TutorialFlowTest, TheBootTeachesAFirstLaunchAndPlaysOnceTheTutorialIsDone) {
  engine_->LoadScene(kBootScene);
  Frames(2);
  ASSERT_EQ(active(), kTutorialScene);
  PlayToTheEnd();
  TapAndWaitFrame(*tutor().ContinueBtn);
  Frames(1);
  ASSERT_EQ(active(), kGameScene);

  // The next launch, on the same data folder.
  TearDown();
  // The test calls SetUp itself, and the engine it builds is the one gtest's closing TearDown
  // takes down.
  SetUp();
  engine_->LoadScene(kBootScene);
  Frames(2);
  EXPECT_EQ(active(), kGameScene);
}

// The settings' replay loads the tutorial again at any time: finishing or skipping it then
// leaves the stored completion as it was, and the game follows.
TEST_F(TutorialFlowTest, AReplayFromTheSettingsLeavesTheTutorialComplete) {
  ConstantVariable::set_tutorialComplete(1);
  for (const char* control : {"ContinueBtn", "SkipBtn"}) {
    SCOPED_TRACE(control);
    LoadGame();
    engine_->FindObjectOfType<SettingsHandler>()->ClickToTutorial();
    Frames(1);
    ASSERT_EQ(active(), kTutorialScene);
    EXPECT_EQ(ConstantVariable::tutorialComplete(), 1);
    if (std::string(control) == "ContinueBtn") PlayToTheEnd();
    Seconds(0.6f);
    TapAndWaitFrame(named(control));
    Frames(1);
    EXPECT_EQ(active(), kGameScene);
    EXPECT_EQ(ConstantVariable::tutorialComplete(), 1);
  }
}

}  // namespace
}  // namespace tessaro::test
