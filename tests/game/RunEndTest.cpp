// How a segment and a run end: banking, the stored run and the best score.
#include <climits>
#include <vector>

#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/core/Block.h"
#include "game/core/ContinueData.h"
#include "game/core/Saturating.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

class RunEndTest : public GameFixture {
 protected:
  // Cases in a loop share the data folder: each starts from an empty balance and best.
  void SetUp() override {
    GameFixture::SetUp();
    ConstantVariable::set_TotalCoins(0);
    ConstantVariable::SetInt(keys::HighScore, 0);
    reported_.clear();
    LoadGame();
    progress().reportScore = [this](int score) { reported_.push_back(score); };
  }

  // The block ahead carries no pickup, and none is scheduled: only the counters set count.
  void ClearPickups() {
    progress().DiamondBlockList.clear();
    progress().CoinBlockList.clear();
    if (engine::GameObject* pickup = newestBlock().GetComponent<Block>()->coinOrDia.get()) {
      engine_->Destroy(*pickup);
    }
    Frames(1);
  }

  // Puts the counters in place and lands on the segment's last block with the goal out of
  // reach, so the segment ends on the no-star screen.
  void EndSegmentWithoutStar(int coins, int diamonds) {
    LevelProgressManager& p = progress();
    ClearPickups();
    p.gameDifficulty = GameDifficulty::HARD;  // the chosen EASY never meets it
    p.set_Coins(coins);
    p.set_Diamonds(diamonds);
    p.set_blocksCounter(1);
    JumpToNext();
    ASSERT_FALSE(player().fallen());
    ASSERT_TRUE(p.continueScreenUp());
    ASSERT_TRUE(p.Emoji->activeSelf());
  }

  // A quick, long jump that clears every block.
  void JumpIntoTheGap() {
    ASSERT_TRUE(Until([&] { return player().canJump; }));
    player().increaseDevider = 100.0f;
    player().jumpDuration = 0.2f;
    HoldFrames(4);
    WaitForLanding();
    ASSERT_TRUE(player().fallen());
    ASSERT_TRUE(Until([&] { return hub().GameOverPanel->activeSelf(); }, 1.0f));
  }

  engine::CanvasGroup& continueGroup() {
    return *progress().ContinueScreen->GetComponent<engine::CanvasGroup>();
  }

  std::vector<int> reported_;
};

TEST_F(RunEndTest, AFallAfterAnEarlyContinueIsNeverStoredAgain) {
  EndSegmentWithoutStar(2, 1);
  // The no-star screen takes the tap as soon as it blocks input, long before its flights end.
  ASSERT_TRUE(Until([&] { return continueGroup().blocksRaycasts; }));
  Frames(2);
  pointer_->Tap(*progress().ContinueBtn);
  Frames(2);
  ASSERT_FALSE(progress().continueScreenUp());
  JumpIntoTheGap();
  ASSERT_EQ(ConstantVariable::ContinueData(), "");
  ASSERT_NE(progress().Diamonds(), 0);  // the diamond flight is still on its way

  ASSERT_TRUE(Until([&] { return progress().Diamonds() == 0; }, 3.0f));
  Seconds(0.5f);
  EXPECT_EQ(ConstantVariable::ContinueData(), "");
  EXPECT_TRUE(hub().GameOverPanel->activeSelf());
}

TEST_F(RunEndTest, AfterEveryBankingTheStoredRunAgreesWithTheBalance) {
  struct Case {
    int coins, diamonds;
  };
  for (const Case& c : {Case{3, 0}, Case{3, 2}, Case{0, 2}}) {
    SCOPED_TRACE(std::to_string(c.coins) + " coins, " + std::to_string(c.diamonds) + " diamonds");
    TearDown();
    SetUp();
    EndSegmentWithoutStar(c.coins, c.diamonds);
    Seconds(4.5f);
    EXPECT_EQ(ConstantVariable::TotalCoins(), c.coins);
    EXPECT_EQ(progress().Coins(), 0);
    EXPECT_EQ(progress().Diamonds(), 0);
    const auto run = ParseContinueData(ConstantVariable::ContinueData());
    ASSERT_TRUE(run);
    // Coins still in the stored run would be banked a second time by a resume.
    EXPECT_EQ(run->coins, 0);
    EXPECT_EQ(run->diamond, 0);
    EXPECT_EQ(run->score, progress().Score());
    EXPECT_EQ(run->score, player().EasyScore + c.diamonds * progress().DiamondScore);
  }
}

TEST_F(RunEndTest, TheGameOverStepRecordsAndReportsTheBestScoreButBanksNoCoins) {
  struct Case {
    int score, best, storedAfter;
  };
  for (const Case& c : {Case{50, 40, 50}, Case{30, 40, 40}}) {
    SCOPED_TRACE(std::to_string(c.score) + " against " + std::to_string(c.best));
    TearDown();
    SetUp();
    ConstantVariable::SetInt(keys::HighScore, c.best);
    ConstantVariable::set_TotalCoins(7);
    progress().set_Score(c.score);
    progress().set_Coins(4);
    player().SaveGame();  // as the last landing stored it
    const uint64_t writes = engine_->prefs().changes();
    JumpIntoTheGap();
    EXPECT_EQ(ConstantVariable::GetInt(keys::HighScore), c.storedAfter);
    // The saved run is cleared with the best score it made, in one write.
    EXPECT_EQ(ConstantVariable::ContinueData(), "");
    EXPECT_EQ(engine_->prefs().changes() - writes, 1u);
    EXPECT_EQ(reported_, std::vector<int>{c.score});
    Seconds(2.0f);
    EXPECT_EQ(ConstantVariable::TotalCoins(), 7);  // the fallen segment's coins are lost
    EXPECT_EQ(progress().Coins(), 4);
  }
}

TEST_F(RunEndTest, PointsArrivingAfterTheGameOverStillCountTowardTheBest) {
  ClearPickups();
  progress().ConstScore = 1000;
  JumpToNext();
  ASSERT_FALSE(player().fallen());
  JumpIntoTheGap();  // before the landing's label arrives
  ASSERT_EQ(progress().Score(), 0);
  Seconds(1.0f);
  EXPECT_EQ(progress().Score(), player().EasyScore);
  EXPECT_EQ(ConstantVariable::GetInt(keys::HighScore), player().EasyScore);
  EXPECT_EQ(ConstantVariable::ContinueData(), "");
}

TEST_F(RunEndTest, TheDiamondFlightTakesAwayOnlyTheDiamondsItCarries) {
  EndSegmentWithoutStar(0, 2);
  ASSERT_TRUE(Until([&] { return continueGroup().alpha >= 1.0f; }));
  Frames(3);
  const int score = progress().Score();
  // A diamond credited while the flight is on its way.
  hub().playEvents.pickedUp(PickupKind::Diamond, 1, 0);
  ASSERT_EQ(progress().Diamonds(), 3);
  Seconds(1.5f);
  EXPECT_EQ(progress().Diamonds(), 1);
  EXPECT_EQ(progress().Score(), score + 2 * progress().DiamondScore);
}

TEST_F(RunEndTest, BestScoreAtTheContinueScreenTiesAndTheSecondCall) {
  // On None a landing scores nothing and no pickup counts, so the score stays put between
  // the screen's two best-score calls.
  struct Case {
    int score, best;
    bool shownAtOpening;
    int storedAfter;
  };
  for (const Case& c : {Case{40, 40, false, 40}, Case{45, 40, true, 45}, Case{30, 40, false, 40}}) {
    SCOPED_TRACE(std::to_string(c.score) + " against " + std::to_string(c.best));
    TearDown();
    GameFixture::SetUp();
    LoadGameOn(GameDifficulty::None);
    progress().reportScore = [this](int score) { reported_.push_back(score); };
    ConstantVariable::SetInt(keys::HighScore, c.best);
    progress().set_Score(c.score);
    EndSegmentWithoutStar(0, 0);
    LevelProgressManager& p = progress();
    EXPECT_EQ(p.HighScoreLbl->gameObject().activeSelf(), c.shownAtOpening);
    if (c.shownAtOpening) {
      EXPECT_EQ(p.HighScoreLbl->text, std::to_string(c.score));
    }
    EXPECT_EQ(ConstantVariable::GetInt(keys::HighScore), c.storedAfter);
    Seconds(2.5f);
    ASSERT_TRUE(p.ContinueBtn->activeSelf());
    // The second call finds the score equal to the stored best: no new best any more.
    EXPECT_FALSE(p.HighScoreLbl->gameObject().activeSelf());
    EXPECT_EQ(ConstantVariable::GetInt(keys::HighScore), c.storedAfter);
    EXPECT_EQ(reported_, (std::vector<int>{c.score, c.score}));
    reported_.clear();
  }
}

TEST_F(RunEndTest, CountersAndTheBalanceStopAtTheTopOfTheirRange) {
  ClearPickups();
  LevelProgressManager& p = progress();
  p.gameDifficulty = GameDifficulty::HARD;  // no star in between
  p.set_Score(INT_MAX - 1);
  JumpToNext();
  Seconds(1.3f);
  EXPECT_EQ(p.Score(), INT_MAX);

  p.set_Coins(INT_MAX);
  p.set_Diamonds(INT_MAX);
  hub().playEvents.pickedUp(PickupKind::Coin, 3, 0);
  hub().playEvents.pickedUp(PickupKind::Diamond, 2, 0);
  EXPECT_EQ(p.Coins(), INT_MAX);
  EXPECT_EQ(p.Diamonds(), INT_MAX);

  // Banking a full counter into an almost full balance.
  ConstantVariable::set_TotalCoins(INT_MAX - 5);
  p.set_Diamonds(0);
  p.set_blocksCounter(0);
  p.CheckAchivement(p.Score());
  ASSERT_TRUE(p.continueScreenUp());
  Seconds(4.0f);
  EXPECT_EQ(ConstantVariable::TotalCoins(), INT_MAX);
  EXPECT_EQ(hub().CoinsTextInGame->text, std::to_string(INT_MAX));
}

TEST(SaturatingTest, AddsAndMultipliesWithinTheRange) {
  EXPECT_EQ(SaturatingAdd(2, 3), 5);
  EXPECT_EQ(SaturatingAdd(INT_MAX, 1), INT_MAX);
  EXPECT_EQ(SaturatingAdd(INT_MIN, -1), INT_MIN);
  EXPECT_EQ(SaturatingAdd(INT_MAX, INT_MIN), -1);
  EXPECT_EQ(SaturatingMul(7, 5), 35);
  EXPECT_EQ(SaturatingMul(INT_MAX / 2 + 1, 2), INT_MAX);
  EXPECT_EQ(SaturatingMul(INT_MIN, 2), INT_MIN);
  EXPECT_EQ(SaturatingMul(-3, 4), -12);
}

}  // namespace
}  // namespace tessaro::test
