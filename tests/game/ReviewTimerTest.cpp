// The play time counted toward the review prompt.
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

class ReviewTimerTest : public GameFixture {
 protected:
  // One minute of play from level 1 on raises the prompt.
  void LoadWithStoredTime(float seconds, int reviewLevel = 1) {
    ConstantVariable::SetFloat(keys::ReviewTimer, seconds);
    LoadGame([&] {
      progress().TimeForReviewScreen = 1;
      progress().LevelForReviewPopup = reviewLevel;
    });
  }
  float Stored() const { return ConstantVariable::GetFloat(keys::ReviewTimer); }
  int Raised() const { return ConstantVariable::GetInt(keys::ShowReview); }
};

TEST_F(ReviewTimerTest, PlayTimeIsStoredInStepsOfThreeSecondsOfGameTime) {
  LoadWithStoredTime(0.0f);
  Seconds(2.9f);
  EXPECT_FLOAT_EQ(Stored(), 0.0f);
  Seconds(0.2f);
  EXPECT_FLOAT_EQ(Stored(), 3.0f);
  Seconds(3.0f);
  EXPECT_FLOAT_EQ(Stored(), 6.0f);
  Seconds(3.0f);
  EXPECT_FLOAT_EQ(Stored(), 9.0f);
  EXPECT_EQ(Raised(), 0);
}

TEST_F(ReviewTimerTest, TheCountRunsThroughTheLimitItselfAndRaisesThePromptOnce) {
  LoadWithStoredTime(54.0f);
  Seconds(3.1f);
  EXPECT_FLOAT_EQ(Stored(), 57.0f);
  Seconds(3.0f);
  EXPECT_FLOAT_EQ(Stored(), 60.0f);
  EXPECT_EQ(Raised(), 0);  // exactly at the limit the count goes on
  Seconds(3.0f);
  EXPECT_FLOAT_EQ(Stored(), 63.0f);
  EXPECT_EQ(Raised(), 1);
  Seconds(6.0f);
  EXPECT_FLOAT_EQ(Stored(), 63.0f);  // and then ends
}

TEST_F(ReviewTimerTest, NoCountBeginsAtTheLimitOrBelowTheReviewLevel) {
  struct Case {
    const char* what;
    float stored;
    int reviewLevel;
  };
  for (const Case& c : {Case{"stored time exactly at the limit", 60.0f, 1},
                        Case{"a level below the review level", 0.0f, 3}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ConstantVariable::SetInt(keys::ShowReview, 0);
    LoadWithStoredTime(c.stored, c.reviewLevel);
    Seconds(6.5f);
    EXPECT_FLOAT_EQ(Stored(), c.stored);
    EXPECT_EQ(Raised(), 0);
  }
}

}  // namespace
}  // namespace tessaro::test
