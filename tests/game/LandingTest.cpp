// Where the character comes down, and what each landing earns.
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/core/Block.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

using LandingTest = GameFixture;

// Counts the score labels still in flight. Only direct children of the canvas are looked at,
// matched by name, so renaming or reparenting the labels would make this return 0.
size_t FloatingLabels(GameController& gc) {
  size_t n = 0;
  for (engine::Transform* child : gc.Canvas->children()) {
    if (child->gameObject().name() == "scoreLable") ++n;
  }
  return n;
}

// A landing on the same block must change nothing: no new block, no step of the counter and no
// camera move.
TEST_F(LandingTest, AShortJumpComesBackDownOnTheSameBlockForNothing) {
  LoadGame();
  Seconds(0.6f);
  engine::GameObject* current = spawner().CurrentBlock.get();
  const size_t blocks = spawner().transform().childCount();
  const glm::vec3 camera = player().mainCam->transform().position();
  const int counter = progress().blocksCounter();
  HoldFrames(3);
  WaitForLanding();
  EXPECT_TRUE(player().canJump);
  EXPECT_EQ(spawner().CurrentBlock.get(), current);
  EXPECT_EQ(spawner().transform().childCount(), blocks);
  EXPECT_EQ(progress().blocksCounter(), counter);
  // Longer than a label's flight, so points wrongly given for this landing would have reached the
  // score by now.
  Seconds(1.5f);
  EXPECT_EQ(progress().Score(), 0);
  EXPECT_EQ(player().mainCam->transform().position(), camera);
}

TEST_F(LandingTest, LandingOnTheNextBlockScoresMovesOnAndPlacesAnotherBlock) {
  LoadGame();
  const int counter = progress().blocksCounter();
  // Taken before the jump, because landing places another block and newestBlock then returns that
  // one.
  engine::GameObject& target = newestBlock();
  JumpToNext();
  ASSERT_FALSE(player().fallen());

  EXPECT_EQ(spawner().CurrentBlock.get(), &target);
  EXPECT_NE(&newestBlock(), &target);
  EXPECT_EQ(progress().blocksCounter(), counter - 1);
  EXPECT_EQ(FloatingLabels(hub()), 1u);
  EXPECT_EQ(progress().Score(), 0);  // the label still flies

  // Gives the camera time to finish its move to the new block, plus one frame for the last step to
  // apply.
  Seconds(0.3f + kDt);
  const glm::vec3 me = player().transform().position();
  // Less the camera's own pull-back along its view, the course's offsets for the next jump.
  const glm::vec3 cam = player().mainCam->transform().position() - player().cameraStandBack;
  // The spawner's direction is already that of the next jump, so it picks which pair of offsets
  // holds.
  const bool forward = spawner().blockDir == BlockDir::Forward;
  EXPECT_NEAR(cam.x - me.x, forward ? 4.5f : 2.75f, 0.05f);
  EXPECT_NEAR(me.z - cam.z, forward ? 1.5f : 3.9f, 0.05f);

  // About 1.2 seconds after the landing the label arrives and its points are added. The label
  // object itself goes a frame later.
  Seconds(0.9f);
  EXPECT_EQ(progress().Score(), player().EasyScore);
  Frames(1);
  EXPECT_EQ(FloatingLabels(hub()), 0u);
  EXPECT_NE(ConstantVariable::ContinueData(), "");
}

TEST_F(LandingTest, AMissDropsTheCharacterAndEndsTheRunHalfASecondLater) {
  LoadGame();
  Seconds(0.6f);
  // Saved data is planted first, so finding it empty later proves that the end of the run cleared
  // it.
  ConstantVariable::set_ContinueData("{\"stale\":1}");
  // Charges for six units past the next block, far enough to miss it.
  HoldFrames(FramesFor(DistanceToNext() + 6.0f));
  WaitForLanding();
  ASSERT_TRUE(player().fallen());
  EXPECT_EQ(player().rb->constraints(), engine::RigidbodyConstraints::None);
  EXPECT_FALSE(hub().GameOverPanel->activeSelf());

  // Looking at 0.4 and then 0.6 seconds brackets the half-second delay from both sides.
  Seconds(0.4f);
  EXPECT_FALSE(hub().GameOverPanel->activeSelf());
  const float y = player().transform().position().y;
  Seconds(0.2f);
  EXPECT_TRUE(hub().GameOverPanel->activeSelf());
  EXPECT_EQ(ConstantVariable::ContinueData(), "");
  EXPECT_LT(player().transform().position().y, y);  // falling under gravity
  EXPECT_FALSE(player().canJump);
}

// Two timers overlap here: the game-over delay ends first and clears the saved run, then the label
// delivers its points. That late credit may raise the score but must not write the save again.
TEST_F(LandingTest, ALabelArrivingAfterAFallAddsItsPointsButDoesNotSaveTheEndedRun) {
  LoadGame();
  JumpToNext();
  ASSERT_FALSE(player().fallen());
  // Jump off at once with a quick, long jump: the run ends before the first label arrives.
  player().increaseDevider = 100.0f;
  // The shorter jump leaves the run over about 0.75 seconds after the first landing, before the
  // label's 1.2 seconds are up.
  player().jumpDuration = 0.2f;
  HoldFrames(4);
  WaitForLanding();
  ASSERT_TRUE(player().fallen());
  Seconds(0.55f);
  ASSERT_TRUE(hub().GameOverPanel->activeSelf());
  ASSERT_EQ(progress().Score(), 0);  // the label is still on its way
  Seconds(0.6f);
  EXPECT_EQ(progress().Score(), player().EasyScore);
  EXPECT_EQ(ConstantVariable::ContinueData(), "");
}

TEST_F(LandingTest, PointsFollowTheChosenDifficulty) {
  struct Case {
    GameDifficulty difficulty;
    // Points at the player's field for the difficulty, so the expected value follows the loaded
    // settings. Null stands for no points.
    int PlayerController::*points;
  };
  for (const Case& c : {Case{GameDifficulty::EASY, &PlayerController::EasyScore},
                        Case{GameDifficulty::MEDIUM, &PlayerController::MidiumScore},
                        Case{GameDifficulty::HARD, &PlayerController::HardScore},
                        Case{GameDifficulty::None, nullptr}}) {
    SCOPED_TRACE(static_cast<int>(c.difficulty));
    // The difficulty has to be in place when the game loads, so each case starts from a fresh
    // game.
    TearDown();
    SetUp();
    LoadGameOn(c.difficulty);
    JumpToNext();
    ASSERT_FALSE(player().fallen());
    engine::Text* label = nullptr;
    for (engine::Transform* child : hub().Canvas->children()) {
      if (child->gameObject().name() == "scoreLable") {
        label = child->gameObject().GetComponent<engine::Text>();
      }
    }
    ASSERT_NE(label, nullptr);
    const int expected = c.points ? player().*c.points : 0;
    // The label pads to two digits, so 5 points read "05" and 0 points "00". Even a landing worth
    // nothing gets a label.
    EXPECT_EQ(label->text,
              expected < 10 ? "0" + std::to_string(expected) : std::to_string(expected));
    Seconds(1.3f);
    EXPECT_EQ(progress().Score(), expected);
  }
}

}  // namespace
}  // namespace tessaro::test
