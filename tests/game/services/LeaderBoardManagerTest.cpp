/*
 * Plays the leaderboard through the running game: a test builds it, signs in or presses the
 * button, and lets frames pass until the platform's answer shows. Signing in also opens the
 * leaderboard, so a test that only needs the session closes the screen again before it goes on.
 * Results are read in three places: the log lines tell how often the platform answered, the score
 * book what was stored, and the objects on the screen what the player sees.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "engine/platform/Device.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/art/Palette.h"
#include "game/services/ScoreBook.h"
#include "tests/game/services/ServiceFixture.h"

namespace tessaro::test {
namespace {

class LeaderBoardManagerTest : public ServiceFixture {
 protected:
  void SignIn() {
    board().LogIn();
    ASSERT_TRUE(Until([&] { return board().signedIn(); }));
    CloseLeaderboard();
  }
  // Waits first, because after a sign-in the screen comes only with the platform's answer. The tap
  // is handled by the frames after it, so the screen is checked once they have run.
  void CloseLeaderboard() {
    ASSERT_TRUE(Until([&] { return leaderboardScreen() != nullptr; }));
    pointer_->Tap(*leaderboardScreen()->closeButton);
    Frames(2);
    ASSERT_EQ(leaderboardScreen(), nullptr);
  }
  // Gives null both for a missing child and for a child without a Text.
  engine::Text* Find(engine::GameObject& root, const std::string& name) {
    engine::Transform* t = root.transform().Find(name);
    return t ? t->gameObject().GetComponent<engine::Text>() : nullptr;
  }
};

TEST_F(LeaderBoardManagerTest, StartsThePlatformWithDebugLoggingOn) {
  Build();
  EXPECT_TRUE(services().games->debugLogging());
  EXPECT_TRUE(services().games->active());
  EXPECT_FALSE(board().signedIn());
}

TEST_F(LeaderBoardManagerTest, OnePressSignsInAndOpensTheLeaderboard) {
  Build();
  LeaderBoardManager::OpenFromButton(*engine_);
  // The platform answers later, never inside the call.
  EXPECT_EQ(LogCount("Login Sucess"), 0);
  ASSERT_TRUE(Until([&] { return leaderboardScreen() != nullptr; }));
  EXPECT_EQ(LogCount("Login Sucess"), 1);
  EXPECT_TRUE(board().signedIn());
  // Signed in, the next press opens the screen without asking again.
  CloseLeaderboard();
  LeaderBoardManager::OpenFromButton(*engine_);
  EXPECT_NE(leaderboardScreen(), nullptr);
  // Time for a second sign-in to be answered, if one had been asked for; the count staying at 1
  // shows that none was.
  Seconds(1.0f);
  EXPECT_EQ(LogCount("Login Sucess"), 1);
}

TEST_F(LeaderBoardManagerTest, AFailedSignInOnlyLogs) {
  Build();
  services().games->set_signInFails(true);
  board().LogIn();
  ASSERT_TRUE(Until([&] { return LogCount("Login failed") == 1; }));
  // The screen would come with a late answer, so its absence means something only after some time
  // has passed.
  Seconds(1.0f);
  EXPECT_EQ(leaderboardScreen(), nullptr);
  EXPECT_FALSE(board().signedIn());
  // The next press tries again.
  services().games->set_signInFails(false);
  board().LogIn();
  ASSERT_TRUE(Until([&] { return leaderboardScreen() != nullptr; }));
}

TEST_F(LeaderBoardManagerTest, ScoresReachedSignedOutAreNeverReportedLater) {
  Build();
  board().OnAddScoreToLeaderBorad(25);
  Seconds(1.0f);
  SignIn();
  // A score held back until the sign-in would go out in this second.
  Seconds(1.0f);
  EXPECT_EQ(services().book->Count(), 0);
  EXPECT_EQ(LogCount("Update Score Success") + LogCount("Update Score Fail"), 0);
  EXPECT_EQ(board().reportsSent(), 0u);
}

TEST_F(LeaderBoardManagerTest, ZeroIsReportedAndARunRaisesItsOwnRow) {
  Build();
  SignIn();
  ConstantVariable::set_gameDifficulty(GameDifficulty::MEDIUM);
  board().OnAddScoreToLeaderBorad(0);
  ASSERT_TRUE(Until([&] { return LogCount("Update Score Success") == 1; }));
  ASSERT_EQ(services().book->Count(), 1);
  EXPECT_EQ(services().book->Best(1)[0].score, 0);
  // MEDIUM, set above, is stored as 2.
  EXPECT_EQ(services().book->Best(1)[0].difficulty, 2);
  // More reports of the same run (the same scene) raise its row; a new scene begins a new one.
  board().OnAddScoreToLeaderBorad(14);
  board().OnAddScoreToLeaderBorad(9);
  // The lower report of 9 succeeds too, so three answers are awaited (0, 14 and 9), though the row
  // stays at 14.
  ASSERT_TRUE(Until([&] { return LogCount("Update Score Success") == 3; }));
  EXPECT_EQ(services().book->Count(), 1);
  EXPECT_EQ(services().book->Best(1)[0].score, 14);
  engine_->LoadScene(kScene);
  Frames(1);
  board().OnAddScoreToLeaderBorad(3);
  ASSERT_TRUE(Until([&] { return LogCount("Update Score Success") == 4; }));
  // Within the old run a 3 would have vanished under the 14 and left one row.
  EXPECT_EQ(services().book->Count(), 2);
}

TEST_F(LeaderBoardManagerTest, TheScreenShowsTheBestTenWithDatesDifficultyAndRank) {
  Build();
  // A fixed clock gives the run and the expected text below the same moment, even if the test runs
  // across midnight.
  engine_->device().set_clock(std::make_unique<engine::FixedClock>(
      std::chrono::system_clock::time_point(std::chrono::hours(24 * 20000))));
  // Twelve earlier runs of 10, 20, ... 120 points.
  for (int i = 1; i <= 12; ++i) services().book->Add(i * 10, 1 + i % 3, 1000 * i);
  SignIn();
  ConstantVariable::set_gameDifficulty(GameDifficulty::HARD);
  board().OnAddScoreToLeaderBorad(95);
  ASSERT_TRUE(Until([&] { return LogCount("Update Score Success") == 1; }));
  ConstantVariable::getLanguage = 1;
  board().OnShowLeaderBoard();
  ASSERT_NE(leaderboardScreen(), nullptr);
  engine::GameObject& root = leaderboardScreen()->gameObject();
  // Found by position: the card has to stay the first child of the screen's first child.
  engine::GameObject& card = root.transform().GetChild(0)->GetChild(0)->gameObject();
  // Ten rows, best first; the current run (95) is fourth, highlighted.
  EXPECT_NE(card.transform().Find("Row10"), nullptr);
  EXPECT_EQ(card.transform().Find("Row11"), nullptr);
  engine::GameObject& fourth = card.transform().Find("Row4")->gameObject();
  EXPECT_EQ(Find(fourth, "Score")->text, "95");
  EXPECT_EQ(Find(fourth, "Difficulty")->text, texts_->Get("Hard", 1));
  // The first ten characters are the date without the time.
  EXPECT_EQ(Find(fourth, "Date")->text,
            engine_->device().FormatLocalDateTime(engine_->device().clock().Now()).substr(0, 10));
  EXPECT_EQ(fourth.GetComponent<engine::Image>()->color, palette::kGold);
  EXPECT_NE(card.transform().Find("Row3")->gameObject().GetComponent<engine::Image>()->color,
            palette::kGold);
  EXPECT_EQ(Find(card.transform().Find("Row1")->gameObject(), "Score")->text, "120");
  const engine::Text* rank = Find(card, "Rank");
  ASSERT_NE(rank, nullptr);
  // Only 120, 110 and 100 beat 95, so the run is fourth of thirteen: the twelve earlier ones and
  // itself.
  EXPECT_NE(rank->text.find("4"), std::string::npos);
  EXPECT_NE(rank->text.find("13"), std::string::npos);
  // A brace left over would be a placeholder that was not filled in.
  EXPECT_EQ(rank->text.find("{"), std::string::npos);
}

}  // namespace
}  // namespace tessaro::test
