#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/core/ConstantVariable.h"
#include "game/core/CourseMotion.h"
#include "tests/game/TutorialFixture.h"

namespace tessaro::test {
namespace {

constexpr const char* kLogTag = "InstrctionMsg------------>";

class TutorialPlayerTest : public TutorialFixture {};

TEST_F(TutorialPlayerTest, TheFirstInstructionSaysWhatToDoInThePlayersLanguage) {
  for (const int language : {0, 1}) {
    ConstantVariable::getLanguage = language;
    LoadTutorial();
    EXPECT_TRUE(instructionShown());
    EXPECT_EQ(instruction(),
              language == 0 ? "Press and hold to charge, release to jump" : "按住蓄力，松开跳跃");
    EXPECT_EQ(scoreText(), "00");
    EXPECT_EQ(controller().releaseFinger.size(), 2u);
    EXPECT_EQ(controller().fingerEarly.size(), 2u);
  }
}

// An early release shows its instruction, puts the block straight back (no punch), makes no
// jump and keeps input on; a release whose press fell in the flight is one too.
struct EarlyCase {
  const char* name;
  bool pressDuringFlight;
  int holdFrames;
};

class TutorialEarlyRelease : public TutorialFixture,
                             public ::testing::WithParamInterface<EarlyCase> {};

TEST_P(TutorialEarlyRelease, ShowsFingerEarlyAndMakesNoJump) {
  const EarlyCase c = GetParam();
  LoadTutorial();
  Seconds(0.6f);
  if (c.pressDuringFlight) {
    pointer_->Press(*pointer_->FindFreePoint());
    Frames(FullChargeFrames());
    pointer_->Release();
    Frames(1);
    ASSERT_FALSE(tutor().canJump);
    pointer_->Press(*pointer_->FindFreePoint());  // falls in the flight: input is off
    Frames(1);
    ASSERT_TRUE(Until([&] { return tutor().canJump; }, 3.0f));
    Frames(5);
    ASSERT_FALSE(charging()) << "a press before the landing starts no charge";
  } else {
    pointer_->Press(*pointer_->FindFreePoint());
    Frames(c.holdFrames);
    ASSERT_LT(squash(), 1.0f);  // the block and the character were squashing
  }
  pointer_->Release();
  const glm::vec3 before = tutor().transform().position();
  const size_t linesBefore = LogLinesWith(kLogTag).size();
  Frames(1);

  EXPECT_TRUE(instructionShown());
  EXPECT_EQ(instruction(), controller().fingerEarly[0]);
  EXPECT_EQ(LogLinesWith(kLogTag).size(), linesBefore + 1);
  EXPECT_EQ(LogLinesWith(kLogTag).back(), kLogTag + controller().fingerEarly[0]);
  EXPECT_TRUE(tutor().canJump);
  EXPECT_FALSE(charging());
  EXPECT_FLOAT_EQ(squash(), 1.0f);
  for (int i = 0; i < 20; ++i) {
    // Set back at once and left alone: no shake follows.
    ASSERT_EQ(course().CurrentBlock->transform().localScale(), course().CurrentBlockScale);
    Frames(1);
  }
  // The body settles back onto the unsquashed block, but goes nowhere.
  const glm::vec3 after = tutor().transform().position();
  EXPECT_FLOAT_EQ(after.x, before.x);
  EXPECT_FLOAT_EQ(after.z, before.z);
}

INSTANTIATE_TEST_SUITE_P(Cases, TutorialEarlyRelease,
                         ::testing::Values(EarlyCase{"AfterAShortHold", false, 20},
                                           EarlyCase{"WithNoPressSeen", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TutorialPlayerTest, HoldingPastTheFullChargeTellsOnceAndJumpsExactlyTheFullCharge) {
  LoadTutorial();
  Seconds(0.6f);
  const glm::vec3 start = tutor().transform().position();
  pointer_->Press(*pointer_->FindFreePoint());
  Frames(FullChargeFrames());
  ASSERT_TRUE(instructionShown());
  EXPECT_EQ(instruction(), controller().releaseFinger[0]);
  const float heldSquash = squash();
  const glm::vec3 heldBlock = course().CurrentBlock->transform().localScale();
  Frames(3 * FullChargeFrames());
  EXPECT_EQ(LogLinesWith(kLogTag).size(), 1u) << "the full charge is told once per press";
  EXPECT_FLOAT_EQ(squash(), heldSquash);
  EXPECT_EQ(course().CurrentBlock->transform().localScale(), heldBlock);

  pointer_->Release();
  Frames(1);
  EXPECT_FALSE(tutor().canJump);
  EXPECT_FALSE(instructionShown());
  ASSERT_TRUE(Until([&] { return tutor().canJump; }, 3.0f));
  const glm::vec3 end = tutor().transform().position();
  EXPECT_NEAR(end.z - start.z, tutor().chargerMax, 1e-4f);
  EXPECT_NEAR(end.x, start.x, 1e-4f);
}

TEST_F(TutorialPlayerTest, TheSquashStopsAtHalfWhileTheChargeGoesOn) {
  LoadTutorial([&] { tutor().shrinkDevider = 0.25f; });  // half the height in 1/8 s
  Seconds(0.6f);
  pointer_->Press(*pointer_->FindFreePoint());
  Frames(FullChargeFrames() / 2);
  EXPECT_LE(squash(), 0.5f);
  EXPECT_GT(squash(), 0.5f - kDt / tutor().shrinkDevider);
  const float stopped = squash();
  const glm::vec3 block = course().CurrentBlock->transform().localScale();
  EXPECT_FALSE(instructionShown());

  Frames(FullChargeFrames() / 2 + 1);
  EXPECT_FLOAT_EQ(squash(), stopped);
  EXPECT_EQ(course().CurrentBlock->transform().localScale(), block);
  // The charge kept growing: it reached the full charge and says so.
  ASSERT_TRUE(instructionShown());
  EXPECT_EQ(instruction(), controller().releaseFinger[0]);
}

// A press is taken wherever it falls, over a control too, unless the skip control's press
// has already turned input off.
TEST_F(TutorialPlayerTest, APressOverAControlIsTakenUnlessSkipRanFirst) {
  LoadTutorial();
  Seconds(0.6f);
  pointer_->Press(CentreOf(named("ScoreText")));
  Frames(1);
  EXPECT_TRUE(charging());
  EXPECT_FALSE(instructionShown());
  pointer_->Release();
  Frames(1);

  const auto before = ClipsPlayed();
  const auto pressSounds = std::count(before.begin(), before.end(), "press");
  pointer_->Press(CentreOf(named("SkipBtn")));
  Frames(1);
  EXPECT_FALSE(tutor().canJump);
  EXPECT_FALSE(charging());
  const auto clips = ClipsPlayed();
  EXPECT_EQ(std::count(clips.begin(), clips.end(), "press"), pressSounds);
  Frames(30);
  EXPECT_FALSE(charging());
  EXPECT_EQ(engine_->activeScene().name(), kTutorialScene);
}

TEST_F(TutorialPlayerTest, ALandingOnTheSameBlockScoresNothingAndTakesInputAgain) {
  // A full charge far short of the next block comes down where it started.
  LoadTutorial([&] { tutor().chargerMax = 0.3f; });
  Seconds(0.6f);
  engine::GameObject* start = course().CurrentBlock.get();
  const glm::vec3 camera = tutor().mainCam->transform().position();
  const size_t children = course().transform().childCount();
  HoldFrames(FullChargeFrames());
  ASSERT_TRUE(Until([&] { return tutor().canJump; }, 3.0f));
  EXPECT_EQ(ClipsPlayed().back(), "landing");
  EXPECT_EQ(course().CurrentBlock.get(), start);
  EXPECT_EQ(course().blockCounter, 1);
  EXPECT_EQ(course().transform().childCount(), children);
  Seconds(2.0f);
  EXPECT_EQ(tutor().mainCam->transform().position(), camera);
  EXPECT_EQ(scoreText(), "00");
}

TEST_F(TutorialPlayerTest, AJumpThatMeetsNoBlockLeavesTheTutorialWaiting) {
  // Between the two blocks: a course the start-up check refuses, set here by hand.
  LoadTutorial([&] { tutor().chargerMax = 1.6f; });
  Seconds(0.6f);
  HoldFrames(FullChargeFrames());
  const size_t clips = ClipsPlayed().size();
  Seconds(3.0f);
  EXPECT_FALSE(tutor().canJump);
  EXPECT_FALSE(finished());
  EXPECT_EQ(ClipsPlayed().size(), clips) << "no landing sound, no fall sound";
  EXPECT_EQ(course().blockCounter, 1);
  HoldFrames(FullChargeFrames());
  EXPECT_FALSE(charging());
  EXPECT_EQ(scoreText(), "00");
  EXPECT_EQ(engine_->activeScene().name(), kTutorialScene);
}

TEST_F(TutorialPlayerTest, TheFifthLandingEndsTheTutorial) {
  LoadTutorial();
  for (int landing = 1; landing <= 4; ++landing) {
    FullJump();
    ASSERT_EQ(course().blockCounter, landing + 1);
    ASSERT_FALSE(finished());
  }
  Seconds(2.0f);  // every label so far has arrived
  EXPECT_EQ(scoreText(), "04");
  ASSERT_TRUE(Until([&] { return tutor().canJump; }));
  Seconds(0.6f);
  const size_t children = course().transform().childCount();
  const glm::vec3 camera = tutor().mainCam->transform().position();
  HoldFrames(FullChargeFrames());
  ASSERT_TRUE(Until([&] { return finished(); }, 3.0f));

  EXPECT_EQ(ClipsPlayed().back(), "congratulations");
  EXPECT_TRUE(tutor().ContinueBtn->activeInHierarchy());
  EXPECT_FALSE(tutor().canJump);
  EXPECT_EQ(course().blockCounter, 5);
  EXPECT_EQ(scoreText(), "04") << "the fifth point is still flying";
  ASSERT_TRUE(Until([&] { return scoreText() == "05"; }, 2.0f));
  Seconds(1.0f);
  EXPECT_EQ(course().transform().childCount(), children);
  EXPECT_EQ(tutor().mainCam->transform().position(), camera);
  // No press is taken any more.
  HoldFrames(FullChargeFrames());
  EXPECT_FALSE(charging());
  EXPECT_EQ(scoreText(), "05");
}

// The lesson's camera frames the course as the game's does: after a landing it stands at the
// course's offsets for the next jump, pulled back along its view by the same distance.
TEST_F(TutorialPlayerTest, TheCameraFollowsWithTheGamesPullBack) {
  LoadTutorial();
  FullJump();
  ASSERT_FALSE(finished());
  Seconds(0.4f);
  const glm::vec3 me = tutor().transform().position();
  const glm::vec3 cam = tutor().mainCam->transform().position() - tutor().cameraStandBack;
  EXPECT_GT(glm::length(tutor().cameraStandBack), 1.0f);
  const glm::vec2 offset = CameraOffset(tutor().blockSpawnerTuto->blockDir);
  EXPECT_NEAR(cam.x - me.x, offset.x, 0.05f);
  EXPECT_NEAR(me.z - cam.z, offset.y, 0.05f);
}

}  // namespace
}  // namespace tessaro::test
