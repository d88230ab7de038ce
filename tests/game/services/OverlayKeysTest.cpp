// The screens over everything (the leaderboard and the break card) answer Esc, the back key
// and Enter like every other closable screen, and the empty leaderboard says how scores are
// posted.
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/flow/DesktopKeys.h"
#include "tests/game/services/ServiceFixture.h"

namespace tessaro::test {
namespace {

class OverlayKeysTest : public ServiceFixture {
 protected:
  // The text of the label `name` on the leaderboard's card.
  std::string BoardLine(const char* name) const {
    engine::Transform* line =
        leaderboardScreen()->transform().Find("Shade")->Find("Card")->Find(name);
    return line ? line->gameObject().GetComponent<engine::Text>()->text
                : "(no " + std::string(name) + ")";
  }
  std::string Text(const char* key) const { return texts_->Get(key, 0); }
  void Press(DesktopKey key) {
    PressDesktopKey(*engine_, key);
    Frames(2);
  }
};

TEST_F(OverlayKeysTest, EscAndEnterCloseTheLeaderboardAndAClosableBreakCard) {
  struct Case {
    const char* what;
    DesktopKey key;
  };
  for (const Case& c : {Case{"Esc", DesktopKey::Back}, Case{"Enter", DesktopKey::Main}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Build();
    board().LogIn();
    ASSERT_TRUE(Until([&] { return leaderboardScreen() != nullptr; }));
    Press(c.key);
    EXPECT_EQ(leaderboardScreen(), nullptr);

    OpenBreakCard(*engine_, 1.0f, *texts_, LevelNames{{"Meadow", "草地"}}, {});
    ASSERT_NE(breakCard(), nullptr);
    Press(c.key);
    EXPECT_NE(breakCard(), nullptr) << "no key ends the countdown";
    ASSERT_TRUE(Until([&] { return breakCard()->closable(); }));
    Press(c.key);
    EXPECT_EQ(breakCard(), nullptr);
  }
}

// Scores reached while signed out are never posted, so an empty board says that scores are
// posted while signed in; opened signed out, it says so and offers the sign-in, which Enter
// takes and which opens the board again signed in.
TEST_F(OverlayKeysTest, TheEmptyBoardSaysScoresArePostedSignedInAndOffersTheSignIn) {
  Build();
  board().OnShowLeaderBoard();
  ASSERT_TRUE(Until([&] { return leaderboardScreen() != nullptr; }));
  EXPECT_EQ(BoardLine("Empty"), Text("LeaderboardSignedOut"));
  ASSERT_TRUE(leaderboardScreen()->signInButton);
  Press(DesktopKey::Main);
  ASSERT_TRUE(Until([&] { return board().signedIn() && leaderboardScreen() != nullptr; }));
  EXPECT_EQ(BoardLine("Empty"), Text("LeaderboardEmpty"));
  EXPECT_FALSE(leaderboardScreen()->signInButton);
  EXPECT_NE(Text("LeaderboardEmpty").find("signed in"), std::string::npos);
  Press(DesktopKey::Back);
  EXPECT_EQ(leaderboardScreen(), nullptr);
}

}  // namespace
}  // namespace tessaro::test
