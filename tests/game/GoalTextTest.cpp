// The goal's texts: the start screen names the difficulty a star needs, and the no-star card
// says why no star was given, in both languages.
#include <string>

#include "engine/ui/Text.h"
#include "game/core/Block.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

// In the shipped catalogue level index 6 ("Lantern Bay") begins the stars that need MEDIUM,
// level index 9 ("Jade Peaks") those that need HARD; level index 0 counts on any difficulty.
class GoalTextTest : public GameFixture {
 protected:
  void LoadAt(int level, GameDifficulty difficulty, int language, bool startScreen) {
    TearDown();
    SetUp();
    ConstantVariable::getLanguage = language;
    ConstantVariable::needStartScreen = startScreen;
    ConstantVariable::set_CurrentLevel(level);
    ConstantVariable::set_CurrentStar(0);
    LoadGameOn(difficulty);
  }
  // Lands on the segment's last block without meeting the goal.
  void EndSegment() {
    LevelProgressManager& p = progress();
    p.DiamondBlockList.clear();
    p.CoinBlockList.clear();
    if (engine::GameObject* pickup = newestBlock().GetComponent<Block>()->coinOrDia.get()) {
      engine_->Destroy(*pickup);
    }
    p.ConstScore = 1000000;
    p.set_blocksCounter(1);
    JumpToNext();
    ASSERT_FALSE(player().fallen());
    ASSERT_TRUE(Until([&] { return progress().StarReason->gameObject().activeSelf(); }, 5.0f));
  }
};

TEST_F(GoalTextTest, TheStartScreenNamesTheDifficultyAStarNeeds) {
  struct Case {
    int level;
    int language;
    const char* description;
    const char* need;  // the line under it, "" for none
  };
  for (const Case& c :
       {Case{0, 0, "Score 3", ""}, Case{6, 0, "Score 20", "This star needs Medium or harder."},
        Case{9, 0, "Score 30", "This star needs Hard."},
        Case{6, 1, "获得20分", "这颗星需要中等或更高难度。"},
        Case{9, 1, "获得30分", "这颗星需要困难难度。"}}) {
    SCOPED_TRACE(std::to_string(c.level) + " in language " + std::to_string(c.language));
    LoadAt(c.level, GameDifficulty::EASY, c.language, true);
    const std::string want = *c.need ? std::string(c.description) + "\n" + c.need : c.description;
    EXPECT_EQ(hub().CurrentTaskDes->text, want);
  }
}

TEST_F(GoalTextTest, TheNoStarCardSaysWhyNoStarWasGiven) {
  struct Case {
    const char* what;
    int level;
    GameDifficulty difficulty;
    int language;
    const char* reason;
  };
  for (const Case& c :
       {Case{"easy on a medium star", 6, GameDifficulty::EASY, 0,
             "No star: it needs Medium or harder. Change the difficulty in Settings."},
        Case{"medium on a hard star", 9, GameDifficulty::MEDIUM, 1,
             "没有获得星星：需要困难难度。请在设置中更改难度。"},
        Case{"the goal not met", 6, GameDifficulty::MEDIUM, 0,
             "No star this time. The goal: Score 20"},
        Case{"the goal not met, in Chinese", 0, GameDifficulty::HARD, 1,
             "这次没有获得星星。目标：获得3分"}}) {
    SCOPED_TRACE(c.what);
    LoadAt(c.level, c.difficulty, c.language, false);
    EndSegment();
    EXPECT_EQ(progress().StarReason->text, c.reason);
    EXPECT_TRUE(progress().Emoji->activeSelf()) << "the no-star card";
  }
}

}  // namespace
}  // namespace tessaro::test
