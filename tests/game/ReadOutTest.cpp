// The read-outs of a run: each counter shows itself the moment it is set.
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/NumberFormat.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

using ReadOutTest = GameFixture;

// The sign does not count towards the two digits: -1 becomes "-01", while -123 needs no padding.
TEST(NumberFormatTest, WritesAtLeastTwoDigits) {
  const std::pair<int, const char*> cases[] = {{0, "00"},    {7, "07"},   {20, "20"},
                                               {123, "123"}, {-1, "-01"}, {-123, "-123"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(Format00(value), text) << value;
}

TEST_F(ReadOutTest, TheSegmentCounterShowsItsPartAndFillsTheBar) {
  LoadGame();
  LevelProgressManager& p = progress();
  // The segment length is both the figure after the slash and the divisor of the bar: 7 / 20 fills
  // 0.35.
  p.ConstBlock = 20;
  // Ends on 0 after a full bar, so the fill must also go back down.
  const std::tuple<int, const char*, float> cases[] = {
      {7, "07 / 20", 0.35f}, {20, "20 / 20", 1.0f}, {0, "00 / 20", 0.0f}};
  for (const auto& [counter, text, fill] : cases) {
    p.set_blocksCounter(counter);
    EXPECT_EQ(p.RemainBlock->text, text);
    EXPECT_FLOAT_EQ(p.Fill_Img->fillAmount, fill);
  }
}

TEST_F(ReadOutTest, TheScoreShowsBesideTheBest) {
  LoadGame();
  progress().set_Score(12);
  EXPECT_EQ(progress().ScoreText->text, "12/0");
  // Writing the best score directly is followed by setting the score again, because that setter is
  // what writes the text.
  ConstantVariable::SetInt(keys::HighScore, 40);
  progress().set_Score(12);
  EXPECT_EQ(progress().ScoreText->text, "12/40");
  progress().set_Diamonds(3);
  progress().set_Coins(11);
  EXPECT_EQ(progress().DiamondCounter->text, "03");
  EXPECT_EQ(progress().CoinsCounter->text, "11");
}

// Follows the sums of a segment's end: 100 stored coins and 5 collected give 105, and 25 points
// plus 3 diamonds at 10 each give 55, which beats the stored best of 40. The run's coin and
// diamond counters return to 0.
TEST_F(ReadOutTest, ASegmentEndBanksCoinsAndTurnsDiamondsIntoPoints) {
  LoadGame();
  LevelProgressManager& p = progress();
  ConstantVariable::set_TotalCoins(100);
  ConstantVariable::SetInt(keys::HighScore, 40);
  p.gameDifficulty = GameDifficulty::HARD;  // out of reach: the segment ends without a star
  ConstantVariable::set_gameDifficulty(GameDifficulty::EASY);
  p.DiamondScore = 10;
  p.set_Score(25);
  p.set_Coins(5);
  p.set_Diamonds(3);
  p.set_blocksCounter(0);
  p.CheckAchivement(25);
  ASSERT_TRUE(p.continueScreenUp());
  // The totals are read only after four seconds on the continue screen, not at the moment it
  // appears.
  Seconds(4.0f);
  EXPECT_EQ(ConstantVariable::TotalCoins(), 105);
  EXPECT_EQ(hub().CoinsTextInGame->text, "105");
  EXPECT_EQ(p.CoinsCounter->text, "00");
  EXPECT_EQ(p.Coins(), 0);
  EXPECT_EQ(p.Diamonds(), 0);
  EXPECT_EQ(p.Score(), 55);
  // The new best is stored and shown, and the run is saved for a later resume.
  EXPECT_EQ(ConstantVariable::GetInt(keys::HighScore), 55);
  EXPECT_TRUE(p.HighScoreLbl->gameObject().activeSelf());
  EXPECT_EQ(p.HighScoreLbl->text, "55");
  EXPECT_EQ(p.ScoreText->text, "55/55");
  EXPECT_TRUE(p.ContinueBtn->activeSelf());
  EXPECT_NE(ConstantVariable::ContinueData(), "");
}

}  // namespace
}  // namespace tessaro::test
