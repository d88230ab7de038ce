#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/flow/DesktopKeys.h"
#include "game/scenes/ServiceSetup.h"
#include "game/screens/ServiceScreens.h"
#include "game/services/AdManager.h"
#include "game/services/InterstitialAds.h"
#include "game/services/LeaderBoardManager.h"
#include "game/services/LocalAds.h"
#include "game/services/LocalGameServices.h"
#include "game/services/ScoreBook.h"
#include "tests/game/services/ServiceFixture.h"

namespace tessaro::test {
namespace {

// The real scenes as a launch runs them: the boot scene puts the services up, then "Game".
class ServicesInPlayTest : public ServiceFixture {
 protected:
  // A later launch: past the tutorial, straight into play.
  void LoadBoot() {
    ConstantVariable::set_tutorialComplete(1);
    engine_->LoadScene(kBootScene);
    ConstantVariable::giveReward = false;  // the day's reward screen is not what is tested here
    // No gates: every request may show a break.
    AdManager::Instance->AdsTime = 0.0f;
    AdManager::Instance->MaxFirstAdsTime = 0.0f;
    ASSERT_TRUE(Until([&] { return engine_->FindObjectOfType<PlayerController>() != nullptr; }));
    Frames(1);
  }
  void WaitForAds() {
    ASSERT_TRUE(Until([&] { return AdsReady(); }));
  }
  // Ends the segment without a star and waits for the continue button.
  void ReachNoStarScreen() {
    LevelProgressManager& p = progress();
    p.gameDifficulty = GameDifficulty::HARD;  // out of reach
    ConstantVariable::set_gameDifficulty(GameDifficulty::EASY);
    p.set_blocksCounter(0);
    p.CheckAchivement(p.Score());
    ASSERT_TRUE(Until([&] {
      auto* group = p.ContinueScreen->GetComponent<engine::CanvasGroup>();
      return p.ContinueBtn->activeInHierarchy() && group->alpha >= 0.99f;
    }));
  }
};

TEST_F(ServicesInPlayTest, AFallShowsABreakOverTheGameOverPanelAndSilencesTheGame) {
  LoadBoot();
  WaitForAds();
  HoldFrames(FramesFor(DistanceToNext() + 6.0f));
  WaitForLanding();
  ASSERT_TRUE(player().fallen());
  ASSERT_TRUE(Until([&] { return breakCard() != nullptr; }));
  EXPECT_TRUE(hub().GameOverPanel->activeSelf());
  EXPECT_EQ(AdManager::Instance->stats().videosShown, 1u);
  // A sound started while the card is up is cut at once.
  engine::AudioSource& sound = *player().JumpaudioSource;
  sound.clip = player().jumpClip;
  sound.Play();
  Frames(1);
  EXPECT_FALSE(sound.isPlaying());
  CloseBreak();
  sound.Play();
  Frames(1);
  EXPECT_TRUE(sound.isPlaying());
}

TEST_F(ServicesInPlayTest, TheContinueButtonAsksForABreakThatHoldsPlayUntilItCloses) {
  LoadBoot();
  WaitForAds();
  ReachNoStarScreen();
  pointer_->Tap(*progress().ContinueBtn);
  Frames(2);
  ASSERT_NE(breakCard(), nullptr);
  EXPECT_EQ(AdManager::Instance->stats().requested, 1u);
  // The card takes every touch, and game time stands still under it.
  EXPECT_FALSE(pointer_->FindFreePoint().has_value());
  const double frozen = engine_->time().time;
  Frames(30);
  EXPECT_EQ(engine_->time().time, frozen);
  CloseBreak();
  Frames(1);
  EXPECT_GT(engine_->time().time, frozen);
  ASSERT_TRUE(pointer_->FindFreePoint().has_value());
  const int counter = progress().blocksCounter();
  JumpToNext();
  EXPECT_FALSE(player().fallen());
  EXPECT_EQ(progress().blocksCounter(), counter - 1);
}

TEST_F(ServicesInPlayTest, EveryBestScoreCallReportsEvenAScoreOfZero) {
  LoadBoot();
  LeaderBoardManager& board = *LeaderBoardManager::Instance;
  board.LogIn();
  ASSERT_TRUE(Until([&] { return ShownLeaderboardScreen(*engine_) != nullptr; }));
  pointer_->Tap(*ShownLeaderboardScreen(*engine_)->closeButton);
  Frames(2);
  ASSERT_EQ(progress().Score(), 0);
  ReachNoStarScreen();
  // Once when the screen opens and once when its fade-in completes.
  EXPECT_TRUE(Until([&] { return board.reportsSent() == 2u; }, 2.0f));
  Seconds(1.0f);
  EXPECT_EQ(board.reportsSent(), 2u);
  ASSERT_EQ(services().book->Count(), 1);
  EXPECT_EQ(services().book->Best(1)[0].score, 0);
}

TEST_F(ServicesInPlayTest, TheStartScreensLeaderboardButtonSignsInOnceThenOpensTheBoard) {
  ConstantVariable::needStartScreen = true;
  LoadBoot();
  ASSERT_TRUE(Until([&] {
    auto* group = hub().StartScreen->GetComponent<engine::CanvasGroup>();
    return hub().StartScreen->activeInHierarchy() && (!group || group->alpha >= 0.99f);
  }));
  engine::Button* button = FindButton(hub().StartScreen->transform(), "LeaderBoardButton");
  ASSERT_NE(button, nullptr);
  const auto board = [&] { return ShownLeaderboardScreen(*engine_); };
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    pointer_->Tap(button->gameObject());
    ASSERT_TRUE(Until([&] { return board() != nullptr; }, 2.0f));
    EXPECT_TRUE(LeaderBoardManager::Instance->signedIn());
    pointer_->Tap(*board()->closeButton);
    Frames(2);
    ASSERT_EQ(board(), nullptr);
  }
  EXPECT_EQ(LogCount("Login Sucess"), 1);  // the second press found the player signed in
}

TEST_F(ServicesInPlayTest, WithoutTheServicesARunStillEndsAndReachesItsScreens) {
  LoadGame();
  ASSERT_EQ(AdManager::Instance.get(), nullptr);
  ReachNoStarScreen();
  pointer_->Tap(*progress().ContinueBtn);
  Frames(2);
  JumpToNext();
  Seconds(0.6f);
  HoldFrames(FramesFor(DistanceToNext() + 6.0f));
  WaitForLanding();
  ASSERT_TRUE(player().fallen());
  ASSERT_TRUE(Until([&] { return hub().GameOverPanel->activeSelf(); }));
  EXPECT_EQ(breakCard(), nullptr);
}

}  // namespace
}  // namespace tessaro::test
