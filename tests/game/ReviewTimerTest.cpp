// The play time counted toward the review prompt.
#include "engine/prefs/PreferenceStore.h"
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
  const uint64_t writes = engine_->prefs().changes();
  Seconds(3.0f);
  EXPECT_FLOAT_EQ(Stored(), 63.0f);
  EXPECT_EQ(Raised(), 1);
  // One write: a kill between a count past the limit and the request would lose the prompt.
  EXPECT_EQ(engine_->prefs().changes() - writes, 1u);
  Seconds(6.0f);
  EXPECT_FLOAT_EQ(Stored(), 63.0f);  // and then ends
}

// A launch finds the stored count below, at or past the limit of one minute. A count at the
// limit was left in the last step before it passed (the game closed within those 3 s): it
// still raises the prompt once. Past the limit it has raised it already.
TEST_F(ReviewTimerTest, AStoredCountBelowOrAtTheLimitRaisesThePromptOncePastItNever) {
  struct Case {
    const char* what;
    float stored;
    int reviewLevel;
    float after;  // stored once the count has ended, or not begun
    int raised;
  };
  for (const Case& c : {Case{"just below the limit", 54.0f, 1, 63.0f, 1},
                        Case{"one step below the limit", 57.0f, 1, 63.0f, 1},
                        Case{"exactly at the limit", 60.0f, 1, 63.0f, 1},
                        Case{"past the limit, raised before", 63.0f, 1, 63.0f, 0},
                        Case{"a level below the review level", 0.0f, 3, 0.0f, 0}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ConstantVariable::SetInt(keys::ShowReview, 0);
    LoadWithStoredTime(c.stored, c.reviewLevel);
    Seconds(12.5f);
    EXPECT_FLOAT_EQ(Stored(), c.after);
    EXPECT_EQ(Raised(), c.raised);
    // Raised once: after the panel has cleared the flag, a later launch does not raise it again.
    ConstantVariable::SetInt(keys::ShowReview, 0);
    LoadWithStoredTime(Stored(), c.reviewLevel);
    Seconds(12.5f);
    EXPECT_FLOAT_EQ(Stored(), c.after);
    EXPECT_EQ(Raised(), 0);
  }
}

}  // namespace
}  // namespace tessaro::test
