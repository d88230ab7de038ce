// The break card and the leaderboard screen are made once and filled again at every opening:
// each opening shows its own contents and nothing of the one before, and a hidden screen
// takes no touch and no key.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/art/Palette.h"
#include "game/flow/DesktopKeys.h"
#include "tests/game/services/ServiceFixture.h"

namespace tessaro::test {
namespace {

class ServiceScreensTest : public ServiceFixture {
 protected:
  engine::Transform& BoardCard() const {
    return *engine_->FindObjectOfType<LeaderboardScreen>()->transform().Find("Shade")->Find("Card");
  }
  engine::Transform& BreakCardFace() const {
    return *engine_->FindObjectOfType<BreakCard>()->transform().Find("Shade")->Find("Card");
  }
  // The label at `path` under `from` while it shows, else none.
  static const engine::Text* Shown(engine::Transform& from,
                                   std::initializer_list<const char*> path) {
    engine::Transform* at = &from;
    for (const char* name : path) at = at ? at->Find(name) : nullptr;
    if (!at || !at->gameObject().activeInHierarchy()) return nullptr;
    return at->gameObject().GetComponent<engine::Text>();
  }
  static std::string ShownText(engine::Transform& from, std::initializer_list<const char*> path) {
    const engine::Text* text = Shown(from, path);
    return text ? text->text : "(hidden)";
  }
  std::string Text(const char* key) const { return texts_->Get(key, 0); }
  static ScoreRow Row(int64_t id, int64_t score, int difficulty) {
    return {.id = id, .score = score, .difficulty = difficulty, .playedAt = 86400 * 20000};
  }
  void CloseBoard() {
    ASSERT_NE(leaderboardScreen(), nullptr);
    pointer_->Tap(*leaderboardScreen()->closeButton);
    Frames(2);
    ASSERT_EQ(leaderboardScreen(), nullptr);
  }
};

TEST_F(ServiceScreensTest, EachOpeningOfTheBoardShowsItsOwnRowsAndNothingOfTheLast) {
  Build();
  LeaderboardView full;
  for (int i = 0; i < 10; ++i) full.rows.push_back(Row(100 + i, 1000 - 10 * i, 1 + i % 3));
  full.highlight = 104;
  full.rank = 5;
  full.total = 12;
  LeaderboardView few;
  few.rows = {Row(7, 55, 3), Row(8, 44, 1)};
  few.highlight = 8;
  few.signedIn = false;
  const LeaderboardView none;

  OpenLeaderboardScreen(*engine_, *texts_, full);
  Frames(1);
  engine::Transform& card = BoardCard();
  EXPECT_EQ(ShownText(card, {"Row10", "Score"}), "910");
  EXPECT_EQ(ShownText(card, {"Rank"}), "Your run ranks 5 of 12");
  CloseBoard();

  OpenLeaderboardScreen(*engine_, *texts_, few);
  Frames(1);
  EXPECT_EQ(ShownText(card, {"Row1", "Score"}), "55");
  EXPECT_EQ(ShownText(card, {"Row1", "Difficulty"}), Text("Hard"));
  EXPECT_EQ(ShownText(card, {"Row2", "Rank"}), "2");
  EXPECT_EQ(card.Find("Row2")->gameObject().GetComponent<engine::Image>()->color, palette::kGold);
  EXPECT_NE(card.Find("Row1")->gameObject().GetComponent<engine::Image>()->color, palette::kGold);
  for (const char* gone : {"Row3", "Row10"}) {
    EXPECT_EQ(Shown(card, {gone, "Score"}), nullptr) << gone << " of the last opening shows";
  }
  EXPECT_EQ(Shown(card, {"Rank"}), nullptr) << "a signed-out board shows no rank";
  EXPECT_EQ(ShownText(card, {"SignedOut"}), Text("LeaderboardSignedOut"));
  ASSERT_TRUE(leaderboardScreen()->signInButton);
  EXPECT_TRUE(leaderboardScreen()->signInButton->activeSelf());
  EXPECT_EQ(leaderboardScreen()->closeButton->GetComponent<engine::Image>()->color,
            palette::kSoftAccent);
  CloseBoard();

  OpenLeaderboardScreen(*engine_, *texts_, none);
  Frames(1);
  EXPECT_EQ(ShownText(card, {"Empty"}), Text("LeaderboardEmpty"));
  EXPECT_EQ(Shown(card, {"Row1", "Score"}), nullptr);
  EXPECT_EQ(Shown(card, {"SignedOut"}), nullptr);
  EXPECT_FALSE(leaderboardScreen()->signInButton) << "signed in, the board offers no sign-in";
  EXPECT_FALSE(card.Find("SignIn")->gameObject().activeSelf());
  EXPECT_EQ(leaderboardScreen()->closeButton->GetComponent<engine::Image>()->color,
            palette::kAccent);
  CloseBoard();
}

TEST_F(ServiceScreensTest, ABreakCardOpenedAgainCountsDownAfreshForItsOwnBreakOnly) {
  Build();
  std::vector<int> closed;
  const LevelNames levels{{"Meadow", "草地"}};
  ConstantVariable::set_CurrentLevel(0);
  OpenBreakCard(*engine_, 2.0f, *texts_, levels, [&] { closed.push_back(1); });
  Frames(1);
  engine::Transform& face = BreakCardFace();
  const std::string upNext = ShownText(face, {"UpNext"});
  EXPECT_NE(upNext.find("Meadow"), std::string::npos) << upNext;
  CloseBreak();
  EXPECT_EQ(closed, std::vector<int>{1});

  // A level the card has no name for: the line goes, and the countdown starts over.
  ConstantVariable::set_CurrentLevel(5);
  OpenBreakCard(*engine_, 3.0f, *texts_, levels, [&] { closed.push_back(2); });
  Frames(1);
  ASSERT_NE(breakCard(), nullptr);
  EXPECT_FALSE(breakCard()->closable());
  EXPECT_EQ(Shown(face, {"UpNext"}), nullptr);
  EXPECT_FALSE(breakCard()->closeButton->activeSelf());
  const std::string countdown = ShownText(face, {"Countdown"});
  EXPECT_NE(countdown.find('3'), std::string::npos) << countdown;
  Seconds(1.5f);
  EXPECT_FALSE(breakCard()->closable()) << "the last break's time ran on";
  CloseBreak();
  EXPECT_EQ(closed, (std::vector<int>{1, 2}));
  EXPECT_FALSE(engine_->paused());
}

TEST_F(ServiceScreensTest, AHiddenScreenTakesNoTouchAndNoKey) {
  Build();
  int closed = 0;
  OpenBreakCard(*engine_, 0.5f, *texts_, LevelNames{{"Meadow", "草地"}}, [&] { ++closed; });
  engine::GameObject& close = *breakCard()->closeButton;
  CloseBreak();
  ASSERT_EQ(closed, 1);
  // The hidden card's button and its keys reach nothing.
  pointer_->Tap(close);
  Frames(2);
  PressDesktopKey(*engine_, DesktopKey::Back);
  Frames(2);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(breakCard(), nullptr);

  // Nor do the hidden board's: its sign-in, tapped once it is closed, signs no one in.
  board().OnShowLeaderBoard();
  ASSERT_TRUE(Until([&] { return leaderboardScreen() != nullptr; }));
  ASSERT_TRUE(leaderboardScreen()->signInButton);
  engine::GameObject& signIn = *leaderboardScreen()->signInButton;
  CloseBoard();
  pointer_->Tap(signIn);
  PressDesktopKey(*engine_, DesktopKey::Main);
  Seconds(1.0f);
  EXPECT_FALSE(board().signedIn());
  EXPECT_EQ(leaderboardScreen(), nullptr);
}

}  // namespace
}  // namespace tessaro::test
