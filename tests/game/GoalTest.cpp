// The star goal of the current place on the ladder, its segments and its pickup schedule.
#include <algorithm>
#include <set>

#include "engine/ui/HorizontalLayoutGroup.h"
#include "game/core/Block.h"
#include "game/core/NumberFormat.h"
#include "game/progression/LevelHandler.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

// Each test starts with the game already loaded. Tests that must set something before loading have
// to tear this down and go through the base set-up instead.
class GoalTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    LoadGame();
  }
  // Writes the goal straight into the progress manager in place of the one taken from the
  // catalogue. The stored level and star are left alone, so winning still advances the real
  // ladder.
  void SetGoal(bool checkBlocks, int score, int diamonds, int coins, GameDifficulty d) {
    LevelProgressManager& p = progress();
    p.checkBlocks = checkBlocks;
    p.ConstScore = score;
    p.ConstDiamond = diamonds;
    p.ConstCoins = coins;
    p.gameDifficulty = d;
  }
  // Which screen the goal test opened: 'S' star, 'N' no star, '-' none.
  char Screen() {
    LevelProgressManager& p = progress();
    // This comes first because the emoji only tells the two cards apart while a screen is up.
    if (!p.continueScreenUp()) return '-';
    return p.Emoji->activeSelf() ? 'N' : 'S';
  }
};

// Each row sets a goal, a difficulty and the run's totals, runs the goal test once and compares
// the screen. A counter of 0 stands for the end of the segment, anything above it for mid-segment.
TEST_F(GoalTest, TheGoalTestOpensTheRightScreen) {
  struct Case {
    const char* what;
    bool checkBlocks;
    int goalScore, goalDiamonds, goalCoins;
    GameDifficulty goalDifficulty, chosen;
    int score, diamonds, coins, counter;
    char screen;
  };
  const auto E = GameDifficulty::EASY, M = GameDifficulty::MEDIUM, H = GameDifficulty::HARD,
             N = GameDifficulty::None;
  // Diamonds are worth 5 points here, as set in the loop. With a score of 10 and 4 diamonds the
  // total is 10 + 4 * 5 = 30, which meets a goal of 30, while 3 diamonds give 25 and miss it. The
  // bonus counts only with the counter at 0, so the same 10 and 4 with one block left open
  // nothing.
  const Case cases[] = {
      {"an empty easy goal is met at once", false, 0, 0, 0, E, E, 1, 0, 0, 5, 'S'},
      {"a harder game counts for an easier goal", false, 0, 0, 0, E, H, 1, 0, 0, 5, 'S'},
      {"a hard goal is never met on medium", false, 0, 0, 0, H, M, 1, 0, 0, 5, '-'},
      {"...and the segment ends without a star", false, 0, 0, 0, H, M, 1, 0, 0, 0, 'N'},
      {"None meets only goals of None", false, 0, 0, 0, E, N, 1, 0, 0, 5, '-'},
      {"a goal of None on None", false, 0, 0, 0, N, N, 0, 0, 0, 5, 'S'},
      {"score reached mid-segment", false, 10, 0, 0, E, E, 10, 0, 0, 5, 'S'},
      {"score short mid-segment", false, 10, 0, 0, E, E, 9, 0, 0, 5, '-'},
      {"diamond points count at the end", false, 30, 2, 0, E, E, 10, 4, 0, 0, 'S'},
      {"diamond points do not count mid-segment", false, 30, 2, 0, E, E, 10, 4, 0, 1, '-'},
      {"too few coins", false, 0, 0, 3, E, E, 5, 0, 2, 5, '-'},
      {"enough coins", false, 0, 0, 3, E, E, 5, 0, 3, 5, 'S'},
      {"a segment goal waits for the end", true, 30, 0, 0, E, E, 40, 0, 0, 1, '-'},
      {"a segment goal met at the end with diamonds", true, 30, 0, 0, E, E, 10, 4, 0, 0, 'S'},
      {"a segment goal missed at the end", true, 30, 0, 0, E, E, 10, 3, 0, 0, 'N'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row gets a fresh game, so a screen or star from the row before cannot leak in. The
    // base set-up is called directly because this class's own would load the game before the
    // difficulty is chosen.
    TearDown();
    GameFixture::SetUp();
    ConstantVariable::set_gameDifficulty(c.chosen);
    LoadGame();
    // Fetched again for every row, since the reload replaces the objects of the previous game.
    LevelProgressManager& p = progress();
    p.DiamondScore = 5;
    SetGoal(c.checkBlocks, c.goalScore, c.goalDiamonds, c.goalCoins, c.goalDifficulty);
    p.set_Diamonds(c.diamonds);
    p.set_Coins(c.coins);
    // The counter and totals must be in place before the goal test runs, as it reads them to
    // decide between a star, no star and nothing yet.
    p.set_blocksCounter(c.counter);
    p.CheckAchivement(c.score);
    EXPECT_EQ(Screen(), c.screen);
  }
}

// The second call stands for points credited after the star was already given. The goal is still
// met then, yet the star index may move by one only.
TEST_F(GoalTest, OneGoalGivesOneStarEvenWhenALateCreditTestsItAgain) {
  SetGoal(false, 0, 0, 0, GameDifficulty::EASY);
  const int star = ConstantVariable::CurrentStar();
  progress().CheckAchivement(1);
  progress().CheckAchivement(1);
  EXPECT_EQ(ConstantVariable::CurrentStar(), star + 1);
}

// Starts one star short of the level's last. The first win moves only the star index, and the
// second passes the end of the level, so the level goes up and the star returns to 0.
TEST_F(GoalTest, TheLadderAdvancesByAStarOrALevel) {
  const auto& levels = engine_->FindObjectOfType<LevelHandler>()->leveldatas;
  const int lastStar = static_cast<int>(levels[0].Stars.size()) - 1;
  ConstantVariable::set_CurrentStar(lastStar - 1);
  SetGoal(false, 0, 0, 0, GameDifficulty::EASY);
  progress().CheckAchivement(1);
  EXPECT_EQ(ConstantVariable::CurrentLevel(), 0);
  EXPECT_EQ(ConstantVariable::CurrentStar(), lastStar);
  EXPECT_EQ(progress().CongratulationText->text, progress().CongratulationsGotStar[0]);
  EXPECT_TRUE(progress().nextAchive);

  // The continue button appears only after the star's animation, so the test waits before pressing
  // it.
  Seconds(3.0f);
  ASSERT_TRUE(progress().ContinueBtn->activeSelf());
  progress().ClickToContinue();
  Frames(2);
  // Continuing brings in the next goal from the catalogue, so the empty goal has to be set again
  // for the second win.
  SetGoal(false, 0, 0, 0, GameDifficulty::EASY);
  progress().CheckAchivement(1);
  EXPECT_EQ(ConstantVariable::CurrentLevel(), 1);
  EXPECT_EQ(ConstantVariable::CurrentStar(), 0);
  EXPECT_NE(progress().CongratulationText->text.find(levels[1].LevelName[0]), std::string::npos);
}

// A star index equal to the number of stars, one past the last valid index, marks the finished
// catalogue. The level index stays in range, so code that looks up the current star must ask
// CheckForNewAchivement first.
TEST_F(GoalTest, TheLastStarOfTheLastLevelEndsTheCatalogue) {
  const auto& levels = engine_->FindObjectOfType<LevelHandler>()->leveldatas;
  const int last = static_cast<int>(levels.size()) - 1;
  const int stars = static_cast<int>(levels.back().Stars.size());
  ConstantVariable::set_CurrentLevel(last);
  ConstantVariable::set_CurrentStar(stars - 1);
  EXPECT_TRUE(progress().CheckForNewAchivement());
  SetGoal(false, 0, 0, 0, GameDifficulty::EASY);
  progress().CheckAchivement(1);
  EXPECT_EQ(ConstantVariable::CurrentStar(), stars);
  EXPECT_FALSE(progress().CheckForNewAchivement());
  Seconds(3.0f);
  progress().ClickToContinue();
  Frames(2);
  // With no goal left the segment length comes from BlocksConstant instead of a star. Even a score
  // of 1000 at the end of such a segment earns no star.
  EXPECT_EQ(progress().ConstBlock, progress().BlocksConstant);
  progress().set_blocksCounter(0);
  progress().CheckAchivement(1000);
  EXPECT_EQ(Screen(), 'N');
}

// The goal is met with 6 blocks still to go. Continuing takes the next star's segment length, but
// the counter stays at 6 and is not refilled.
TEST_F(GoalTest, AMidSegmentStarKeepsTheCounterRunning) {
  LevelProgressManager& p = progress();
  p.set_blocksCounter(6);
  SetGoal(false, 0, 0, 0, GameDifficulty::EASY);
  p.CheckAchivement(1);
  Seconds(3.0f);
  p.ClickToContinue();
  Frames(2);
  EXPECT_EQ(p.blocksCounter(), 6);
  const auto& levels = engine_->FindObjectOfType<LevelHandler>()->leveldatas;
  EXPECT_EQ(p.ConstBlock, levels[0].Stars[1].Blocks);
  EXPECT_TRUE(player().canJump);
}

// One pickup is drawn per divider's worth of blocks: 20 / 10 gives 2 diamonds and 20 / 5 gives 4
// coins. The values must lie from 1 to 19, and no value may serve both a coin and a diamond.
TEST_F(GoalTest, ThePickupScheduleDrawsDistinctCounterValuesInsideTheSegment) {
  LevelProgressManager& p = progress();
  p.ConstBlock = 20;
  p.DiamondDevider = 10;
  p.CoinsDevider = 5;
  // Repeated so that a clash or an out-of-range value that turns up only now and then is likely to
  // show.
  for (int round = 0; round < 50; ++round) {
    p.SetDiamondAndBlockList();
    ASSERT_EQ(p.DiamondBlockList.size(), 2u);
    ASSERT_EQ(p.CoinBlockList.size(), 4u);
    // A set drops duplicates, so a size of 6 proves the values distinct within each list and
    // across both.
    std::set<int> all(p.DiamondBlockList.begin(), p.DiamondBlockList.end());
    all.insert(p.CoinBlockList.begin(), p.CoinBlockList.end());
    EXPECT_EQ(all.size(), 6u);
    EXPECT_GE(*all.begin(), 1);
    EXPECT_LE(*all.rbegin(), 19);
  }
  // A segment of one block has no counter value between 1 and its length less one, so both lists
  // must come out empty and the draw must still finish.
  p.ConstBlock = 1;
  p.DiamondDevider = p.CoinsDevider = 2;
  p.SetDiamondAndBlockList();
  EXPECT_TRUE(p.DiamondBlockList.empty());
  EXPECT_TRUE(p.CoinBlockList.empty());
}

// Nothing is overridden here: the goal read from the first star of the first level is compared
// with what loading put in place.
TEST_F(GoalTest, ARunStartsOnTheCurrentGoalWithAFullSegment) {
  const auto& goal = engine_->FindObjectOfType<LevelHandler>()->leveldatas[0].Stars[0];
  EXPECT_EQ(progress().ConstBlock, goal.Blocks);
  EXPECT_EQ(progress().blocksCounter(), goal.Blocks);
  EXPECT_EQ(progress().ConstScore, goal.score);
  EXPECT_EQ(progress().LevelNameProgress->text,
            engine_->FindObjectOfType<LevelHandler>()->leveldatas[0].LevelName[0]);
}

}  // namespace
}  // namespace tessaro::test

namespace tessaro::test {
namespace {

using LadderRepairTest = GameFixture;

// The bad place is stored before loading, since the repair happens as the game loads. The level
// falls back to the last one and the star to one past its last, which is the finished state, so
// the player gets no star again but can still play.
TEST_F(LadderRepairTest, AStoredPlaceBeyondTheCatalogueIsPutBackOnTheLadder) {
  ConstantVariable::set_CurrentLevel(99);
  ConstantVariable::set_CurrentStar(7);
  LoadGame();
  const auto& levels = engine_->FindObjectOfType<LevelHandler>()->leveldatas;
  EXPECT_EQ(ConstantVariable::CurrentLevel(), static_cast<int>(levels.size()) - 1);
  EXPECT_EQ(ConstantVariable::CurrentStar(), static_cast<int>(levels.back().Stars.size()));
  EXPECT_FALSE(progress().CheckForNewAchivement());
  EXPECT_EQ(progress().ConstBlock, progress().BlocksConstant);
  EXPECT_TRUE(player().canJump);
}

}  // namespace
}  // namespace tessaro::test

namespace tessaro::test {
namespace {

// The goal test as play reaches it: from the landing itself, with the landing's own points.
class LandingGoalTest : public GameFixture {
 protected:
  // Removes the pickup schedule and any pickup already standing on the next block, so that a
  // landing earns its own points and nothing else. The extra frame lets the destroyed pickup go
  // before a test jumps.
  void SetUp() override {
    GameFixture::SetUp();
    LoadGame();
    LevelProgressManager& p = progress();
    p.DiamondBlockList.clear();
    p.CoinBlockList.clear();
    if (engine::GameObject* pickup = newestBlock().GetComponent<Block>()->coinOrDia.get()) {
      engine_->Destroy(*pickup);
    }
    Frames(1);
  }
  bool StarScreenUp() { return progress().continueScreenUp() && !progress().Emoji->activeSelf(); }
  // A goal of points only, on Easy, that one landing from `score` meets.
  void ScoreGoalOneLandingAbove(int score) {
    // With a score of 4 the goal becomes 4 + EasyScore, so the next landing meets it exactly. The
    // caller must still set the score itself.
    LevelProgressManager& p = progress();
    p.checkBlocks = false;
    p.ConstScore = score + player().EasyScore;
    p.ConstDiamond = p.ConstCoins = 0;
    p.gameDifficulty = GameDifficulty::EASY;
  }
};

TEST_F(LandingGoalTest, TheLandingThatBringsTheScoreToTheGoalOpensTheStarScreen) {
  LevelProgressManager& p = progress();
  ScoreGoalOneLandingAbove(4);
  p.set_Score(4);
  JumpToNext();
  ASSERT_FALSE(player().fallen());
  EXPECT_EQ(p.Score(), 4);  // the label still flies, yet the goal counts it
  EXPECT_TRUE(StarScreenUp());
}

TEST_F(LandingGoalTest, TheStarCardNamesNoBestUntilItHasRecordedThisRunsScore) {
  LevelProgressManager& p = progress();
  ScoreGoalOneLandingAbove(4);
  // What a fall at 2 leaves on the hidden card before a revive: a new best of 02.
  ConstantVariable::SetInt(keys::HighScore, 2);
  p.HighScoreLbl->gameObject().SetActive(true);
  p.HighScoreLbl->text = "02";
  p.set_Score(4);
  JumpToNext();
  ASSERT_TRUE(StarScreenUp());
  // Looks every 0.2 seconds for up to 2 seconds while the button is hidden, so an old best shown
  // at any of those moments is caught.
  for (int i = 0; i < 10 && !p.ContinueBtn->activeSelf(); ++i) {
    EXPECT_FALSE(p.HighScoreLbl->gameObject().activeSelf())
        << "an older best while the star flies, after " << i * 0.2f << " s";
    Seconds(0.2f);
  }
  ASSERT_TRUE(Until([&] { return p.ContinueBtn->activeSelf(); }, 3.0f));
  EXPECT_TRUE(p.HighScoreLbl->gameObject().activeSelf());
  // The recorded best includes the landing that won the star, not just the 4 points set
  // beforehand.
  EXPECT_EQ(p.HighScoreLbl->text, Format00(4 + player().EasyScore));
}

TEST_F(LandingGoalTest, TheGoalLineNamesTheGoalBeingWonUntilThePlayerContinues) {
  // Finds the line by object name on each call, so it does not hold on to a text object that may
  // have been replaced in between.
  const auto goalLine = [this]() -> std::string {
    for (engine::Component* c : engine_->components()) {
      if (c && c->gameObject().name() == "GoalText") {
        return c->gameObject().GetComponent<engine::Text>()->text;
      }
    }
    return "<none>";
  };
  Seconds(0.6f);
  const std::string won = goalLine();
  ASSERT_FALSE(won.empty());
  LevelProgressManager& p = progress();
  ScoreGoalOneLandingAbove(4);
  p.set_Score(4);
  JumpToNext();
  ASSERT_TRUE(StarScreenUp());
  ASSERT_TRUE(Until([&] { return p.ContinueBtn->activeSelf(); }, 3.0f));
  // The stored star has already advanced by now, but the line must go on naming the goal just won
  // until the button is pressed.
  EXPECT_EQ(goalLine(), won) << "the next goal before the star is even shown";
  p.ClickToContinue();
  Seconds(0.6f);
  EXPECT_NE(goalLine(), won);
}

// The goal needs two landings' points and the counter allows two. After the first the counter is
// at 1 and no screen may open, and after the second it is at 0 and the goal is tested.
TEST_F(LandingGoalTest, ASegmentGoalIsMetOnTheSegmentsLastLandingAndNotBefore) {
  LevelProgressManager& p = progress();
  p.checkBlocks = true;
  p.ConstScore = 2 * player().EasyScore;
  p.ConstDiamond = p.ConstCoins = 0;
  p.gameDifficulty = GameDifficulty::EASY;
  p.set_blocksCounter(2);
  JumpToNext();
  ASSERT_FALSE(player().fallen());
  EXPECT_FALSE(p.continueScreenUp());
  Seconds(1.2f);  // the first label arrives
  JumpToNext();
  ASSERT_FALSE(player().fallen());
  EXPECT_EQ(p.blocksCounter(), 0);
  EXPECT_TRUE(StarScreenUp());
}

TEST_F(LandingGoalTest, AfterAStarTheRowShowsTheWonAndTheEmptySlotsInALine) {
  LevelProgressManager& p = progress();
  const auto& levels = engine_->FindObjectOfType<LevelHandler>()->leveldatas;
  ASSERT_GE(levels[0].Stars.size(), 3u);
  p.checkBlocks = false;
  // A goal of zero points is met by the first landing, which leaves exactly one star won.
  p.ConstScore = 0;
  p.ConstDiamond = p.ConstCoins = 0;
  JumpToNext();
  ASSERT_TRUE(StarScreenUp());
  ASSERT_TRUE(Until([&] { return p.ContinueBtn->activeSelf(); }, 4.0f));
  p.ClickToContinue();
  Frames(3);  // old slots go at the end of a frame; the layout places the new ones once

  const engine::Transform& row = p.StartsCong->transform();
  ASSERT_EQ(row.childCount(), levels[0].Stars.size());
  EXPECT_EQ(ConstantVariable::CurrentStar(), 1);
  std::vector<float> xs;
  for (size_t i = 0; i < row.childCount(); ++i) {
    const engine::GameObject& slot = row.GetChild(i)->gameObject();
    // A won slot is told from an empty one by its sprite. With one star won, only slot 0 may carry
    // it.
    const bool won = slot.GetComponent<engine::Image>()->sprite == p.CompleteStar;
    EXPECT_EQ(won, i < 1) << "slot " << i;
    xs.push_back(slot.transform().position().x);
  }
  for (size_t i = 1; i < xs.size(); ++i) {
    // Positions must grow from slot to slot, which rules out slots piled on one spot. From the
    // third slot on, each gap is also held to the first gap within half a unit.
    EXPECT_GT(xs[i], xs[i - 1] + 1.0f) << "slot " << i;
    if (i > 1) {
      EXPECT_NEAR(xs[i] - xs[i - 1], xs[1] - xs[0], 0.5f);
    }
  }
  // The layout ran once and let go: the slots keep their places.
  EXPECT_FALSE(p.StartsCong->GetComponent<engine::HorizontalLayoutGroup>()->enabled());
}

}  // namespace
}  // namespace tessaro::test
