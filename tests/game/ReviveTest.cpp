// The revive after a fall, and the pause behind the back button.
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "game/core/ContinueData.h"
#include "game/core/TextFormat.h"
#include "game/flow/DesktopKeys.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

// Shared steps for the revive tests: one helper brings a run to the game over panel, the other
// presses the panel's revive button. Both return void because a failed ASSERT returns out of the
// function it stands in; it ends the helper, not the test that called it.
class ReviveTest : public GameFixture {
 protected:
  // Lands once (so a run is stored and scored), then overshoots; waits for the panel.
  void FallAfterOneLanding() {
    JumpToNext();
    Seconds(1.3f);
    // Input has to be back before the next hold, since a press made while canJump is false starts
    // no jump.
    ASSERT_TRUE(Until([&] { return player().canJump; }));
    Seconds(0.6f);
    // Holds long enough for a jump six units past the next block, so the player misses it and
    // falls.
    HoldFrames(FramesFor(DistanceToNext() + 6.0f));
    WaitForLanding();
    ASSERT_TRUE(player().fallen());
    ASSERT_TRUE(Until([&] { return hub().GameOverPanel->activeSelf(); }));
  }
  void TapRevive() {
    engine::Button* revive = FindButton(hub().GameOverPanel->transform(), "ReviveButton");
    ASSERT_TRUE(revive);
    pointer_->Tap(revive->gameObject());
    // The tap needs a frame to take effect, and input is handed back only at the end of that
    // frame.
    Frames(1);
  }
};

// Balances are given against the price of the difficulty: -1 is one coin short of it.
struct PriceCase {
  // Becomes the suffix of the generated test name, so it must be unique in the list and made of
  // letters, digits or underscores.
  const char* name;
  GameDifficulty difficulty;
  // Relative to the price read at run time, so the cases hold when the prices are tuned.
  int coinsOverPrice;
  int potions;
  bool revived;
  bool paidWithCoins;
  int potionsAfter;
};

class ReviveByPriceTest : public ReviveTest, public ::testing::WithParamInterface<PriceCase> {};

// The balances are set only after the fall, once the price is known; then one tap is checked
// against the expected payment. A refused revive must leave the balance, score and panel as they
// were, while a paid one puts the player back on the current block.
TEST_P(ReviveByPriceTest, PaysWithAPotionFirstThenCoinsAndNeverGoesBelowZero) {
  const PriceCase& c = GetParam();
  LoadGameOn(c.difficulty);
  progress().ConstScore = 1000;  // no continue screen in between
  FallAfterOneLanding();
  const int price = hub().GetNeedCoin();
  ConstantVariable::set_TotalCoins(price + c.coinsOverPrice);
  ConstantVariable::set_revivePotion(c.potions);
  // The panel was filled in when it opened, before these balances were set, so its texts and
  // button colour have to be worked out again.
  hub().SetGameOverTexts();
  EXPECT_EQ(hub().ReviveButtonFace->color, c.revived ? hub().ReviveColor : hub().ReviveShortColor)
      << "a revive the coins do not cover does not look like one";
  const int scoreBefore = progress().Score();
  const glm::vec3 messageAt = hub().MessageText->transform().localPosition();
  TapRevive();

  // With 7 coins over the price, paying leaves 7; one coin short, or with a potion used, the
  // balance stays untouched.
  EXPECT_EQ(ConstantVariable::TotalCoins(),
            price + c.coinsOverPrice - (c.paidWithCoins ? price : 0));
  EXPECT_EQ(ConstantVariable::revivePotion(), c.potionsAfter);
  EXPECT_EQ(hub().GameOverPanel->activeSelf(), !c.revived);
  EXPECT_EQ(hub().MessageText->gameObject().activeSelf(), !c.revived);
  EXPECT_EQ(player().fallen(), !c.revived);
  EXPECT_EQ(progress().Score(), scoreBefore) << "the run goes on with its counters";
  if (!c.revived) {
    // The fall cleared the stored run, and a refused revive must not bring it back.
    EXPECT_TRUE(ConstantVariable::ContinueData().empty());
    Frames(2);
    EXPECT_NE(hub().MessageText->transform().localPosition(), messageAt) << "the message shakes";
    Seconds(0.6f);
    // Compared exactly: the shake has to end at its starting position, or repeated refusals would
    // make the message drift.
    EXPECT_EQ(hub().MessageText->transform().localPosition(), messageAt);
    return;
  }
  EXPECT_TRUE(player().canJump) << "input comes back at the end of the frame";
  if (c.paidWithCoins) {
    EXPECT_EQ(hub().CoinsTextInGame->text, std::to_string(ConstantVariable::TotalCoins()));
  }
  const glm::vec3 block = spawner().CurrentBlock->transform().position();
  const glm::vec3 me = player().transform().position();
  EXPECT_FLOAT_EQ(me.x, block.x);
  EXPECT_FLOAT_EQ(me.z, block.z);
  // Standing height is one unit above the block's TopPos child, not above the block's own origin.
  EXPECT_FLOAT_EQ(me.y, spawner().CurrentBlock->transform().Find("TopPos")->position().y + 1.0f);
  const auto stored = ParseContinueData(ConstantVariable::ContinueData());
  ASSERT_TRUE(stored) << "the revived run is stored again";
  EXPECT_EQ(stored->score, scoreBefore);
}

// On None the price is 0, so the case counts as paid with coins although nothing is taken off. The
// last potion case is one coin short, which shows that a potion alone is enough.
INSTANTIATE_TEST_SUITE_P(
    Prices, ReviveByPriceTest,
    ::testing::Values(
        PriceCase{"ExactlyThePriceLeavesZero", GameDifficulty::EASY, 0, 0, true, true, 0},
        PriceCase{"OneCoinShortShakesTheMessage", GameDifficulty::EASY, -1, 0, false, false, 0},
        PriceCase{"MoreThanThePriceOnHard", GameDifficulty::HARD, 7, 0, true, true, 0},
        PriceCase{"NoneCostsNothing", GameDifficulty::None, 0, 0, true, true, 0},
        PriceCase{"APotionGoesBeforeCoins", GameDifficulty::MEDIUM, 5, 2, true, false, 1},
        PriceCase{"TheLastPotionLeavesZero", GameDifficulty::EASY, -1, 1, true, false, 0},
        // A count below zero, which the game never stores, reads as none at all.
        PriceCase{"ANegativePotionCountIsNoPotion", GameDifficulty::EASY, -1, -2, false, false,
                  0}),
    [](const ::testing::TestParamInfo<PriceCase>& info) { return std::string(info.param.name); });

TEST_F(ReviveTest, TheGameOverPanelShowsTheRunsScoreBesideTheBestItSet) {
  // With the best at 0, any score above 0 becomes the best, so the label shows the same number
  // twice.
  ConstantVariable::SetInt(keys::HighScore, 0);
  LoadGame();
  progress().ConstScore = 1000;
  FallAfterOneLanding();
  const int score = progress().Score();
  // A score of 0 would equal the cleared best without anything having been recorded.
  ASSERT_GT(score, 0);
  EXPECT_EQ(ConstantVariable::GetInt(keys::HighScore), score);
  const std::string want =
      FormatText(hub().ScoreBesideBestL[0], {std::to_string(score), std::to_string(score)});
  EXPECT_EQ(hub().GameOverScoreText->text, want);
}

TEST_F(ReviveTest, ThePriceLabelSaysWhetherAPotionOrCoinsPay) {
  LoadGame();
  ConstantVariable::set_revivePotion(0);
  hub().SetGameOverTexts();
  // Only the number is looked for, so the wording around it may change.
  EXPECT_NE(hub().ReviveCoinText->text.find(std::to_string(hub().GetNeedCoin())), std::string::npos)
      << hub().ReviveCoinText->text;
  ConstantVariable::set_revivePotion(1);
  hub().SetGameOverTexts();
  EXPECT_EQ(hub().ReviveCoinText->text, hub().RevivePotionTextL[0]);
}

TEST_F(ReviveTest, ThePriceFollowsTheDifficulty) {
  LoadGame();
  const struct {
    GameDifficulty difficulty;
    int price;
  } prices[] = {{GameDifficulty::None, 0},
                {GameDifficulty::EASY, hub().CoinsNeedForEasy},
                {GameDifficulty::MEDIUM, hub().CoinsNeedForMedium},
                {GameDifficulty::HARD, hub().CoinsNeedForHard}};
  for (const auto& p : prices) {
    // No reload in between: the price must follow the stored difficulty at the next call.
    ConstantVariable::set_gameDifficulty(p.difficulty);
    EXPECT_EQ(hub().GetNeedCoin(), p.price) << static_cast<int>(p.difficulty);
  }
}

TEST_F(ReviveTest, PauseStopsInputAndContinueGivesItBackAtTheEndOfTheFrame) {
  LoadGame();
  Seconds(0.6f);
  hub().ClickToBack();
  EXPECT_FALSE(player().canJump);
  EXPECT_TRUE(hub().PausePanel->activeSelf());
  const glm::vec3 before = player().transform().position();
  // In play this hold would reach the next block, so an unchanged position shows that the press
  // was ignored.
  HoldFrames(FramesFor(DistanceToNext()));
  Seconds(1.0f);
  EXPECT_EQ(player().transform().position(), before) << "no jump while paused";

  hub().ClickToContinue();
  EXPECT_FALSE(player().canJump) << "not before the end of the frame";
  Frames(1);
  EXPECT_TRUE(player().canJump);
  EXPECT_FALSE(hub().PausePanel->activeSelf());
}

TEST_F(ReviveTest, ContinueDuringAJumpLeavesInputToTheLanding) {
  LoadGame();
  Seconds(0.6f);
  // Press and release are separate here so that the pause can come two frames into the flight.
  pointer_->Press(*pointer_->FindFreePoint());
  Frames(FramesFor(DistanceToNext()));
  pointer_->Release();
  Frames(2);
  ASSERT_FALSE(player().canJump) << "in flight";
  hub().ClickToBack();
  hub().ClickToContinue();
  Frames(1);
  // Continue gives input back only to a standing player; in flight that is left to the landing,
  // checked below.
  EXPECT_FALSE(player().canJump) << "no second jump from the air";
  WaitForLanding();
  EXPECT_TRUE(player().canJump);
}

}  // namespace
}  // namespace tessaro::test
