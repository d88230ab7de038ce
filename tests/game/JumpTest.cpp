// Charging and jumping: what the player's hold does to the character, the block and the jump.
#include <cmath>

#include "engine/tween/TweenSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Block.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

using JumpTest = GameFixture;

TEST_F(JumpTest, HoldingSquashesCharacterAndBlockDownToTheLimitWhileTheChargeGoesOn) {
  LoadGame();
  PlayerController& p = player();
  engine::Transform& block = spawner().CurrentBlock->transform();
  const float blockY = block.localScale().y;
  const float head = p.UpperPart->localScale().y;
  const float step = kDt / p.shrinkDevider;

  pointer_->Press(*pointer_->FindFreePoint());
  Frames(10);
  EXPECT_NEAR(p.ScaleObj->localScale().y, 1.0f - 10 * step, 1e-4f);
  EXPECT_NEAR(block.localScale().y, blockY - 10 * step, 1e-4f);
  // The head keeps its shape: its world height does not change while the base squashes.
  EXPECT_NEAR(p.UpperPart->localScale().y * p.ScaleObj->localScale().y, head, 1e-4f);
  EXPECT_TRUE(p.transform().Find("Effect")->gameObject().activeSelf());

  Seconds(3.0f);
  const float squashed = p.ScaleObj->localScale().y;
  EXPECT_LE(squashed, 0.5f);
  EXPECT_GT(squashed, 0.5f - step - 1e-5f);
  EXPECT_NEAR(blockY - block.localScale().y, 1.0f - squashed, 1e-4f);

  pointer_->Release();
  Frames(1);
  EXPECT_FLOAT_EQ(p.ScaleObj->localScale().y, 1.0f);
  EXPECT_FLOAT_EQ(p.UpperPart->localScale().y, head);
  EXPECT_FALSE(p.transform().Find("Effect")->gameObject().activeSelf());
  EXPECT_FALSE(p.canJump);
  // The block is set back, then punched about its own scale.
  Seconds(0.6f);
  EXPECT_NEAR(block.localScale().y, blockY, 1e-3f);
}

TEST_F(JumpTest, AJumpRunsAlongTheBlockLineForTheChargedLength) {
  struct Case {
    BlockDir dir;
    glm::vec3 axis;
  };
  for (const Case& c : {Case{BlockDir::Forward, {0, 0, 1}}, Case{BlockDir::Left, {-1, 0, 0}}}) {
    SCOPED_TRACE(static_cast<int>(c.dir));
    TearDown();
    SetUp();
    LoadGame([&] { spawner().blockDir = c.dir; });
    Seconds(0.6f);
    const glm::vec3 start = player().transform().position();
    const int frames = 6;  // short enough to come down on the same block
    const float charge = frames * kDt * player().increaseDevider;
    HoldFrames(frames);
    // Mid-flight the character is on the line through the current block's centre.
    Seconds(player().jumpDuration * 0.5f);
    const glm::vec3 mid = player().transform().position();
    const glm::vec3 sideways = glm::vec3(1) - glm::abs(c.axis) - glm::vec3(0, 1, 0);
    EXPECT_NEAR(glm::dot(mid - start, sideways), 0.0f, 1e-3f);
    EXPECT_GT(mid.y, start.y + 0.5f * player().jumpPower);
    WaitForLanding();
    const glm::vec3 end = player().transform().position();
    EXPECT_NEAR(glm::dot(end - start, c.axis), charge, 0.02f);
  }
}

TEST_F(JumpTest, APressOverTheInterfaceIsNotSeen) {
  LoadGame();
  Seconds(0.6f);
  engine::GameObject& label = progress().ScoreText->gameObject();
  pointer_->Tap(label);
  Frames(2);
  EXPECT_FLOAT_EQ(player().ScaleObj->localScale().y, 1.0f);
  EXPECT_TRUE(player().canJump);
}

TEST_F(JumpTest, AReleaseOverTheInterfaceIsMissedAndItsChargeCarriesIntoTheNextJump) {
  LoadGame();
  Seconds(0.6f);
  PlayerController& p = player();
  const glm::vec3 start = p.transform().position();
  const glm::vec3 axis =
      spawner().blockDir == BlockDir::Forward ? glm::vec3(0, 0, 1) : glm::vec3(-1, 0, 0);
  const auto* over = progress().ScoreText->gameObject().GetComponent<engine::RectTransform>();
  glm::vec2 min, max;
  over->GetWorldCorners(min, max);

  const int first = 5, second = 3;
  pointer_->Press(*pointer_->FindFreePoint());
  Frames(first);
  pointer_->Press((min + max) * 0.5f);  // slides onto the score read-out, still held
  Frames(1);
  pointer_->Release();
  Frames(3);
  EXPECT_TRUE(p.canJump);                       // no jump: the release was not seen
  EXPECT_LT(p.ScaleObj->localScale().y, 1.0f);  // still squashed
  EXPECT_NEAR(glm::dot(p.transform().position() - start, axis), 0.0f, 1e-4f);

  HoldFrames(second);
  EXPECT_FALSE(p.canJump);
  WaitForLanding();
  const float step = kDt * p.increaseDevider;
  EXPECT_NEAR(glm::dot(p.transform().position() - start, axis), (first + second) * step,
              step * 0.6f);
}

TEST_F(JumpTest, TheTargetHeightFollowsALowerNextTop) {
  LoadGame([&] {
    BlockSpawner& s = spawner();
    s.MinScaleCube = s.MaxScaleCube = s.MinScaleCylinder = s.MaxScaleCylinder = 0.7f;
  });
  Seconds(0.6f);
  const float dif = spawner().topPosDif;
  ASSERT_LT(dif, 0.0f);
  const float before = player().transform().position().y;
  HoldFrames(FramesFor(DistanceToNext()));
  // The jump ends at the same height above the next top as the character stood above its own.
  Seconds(player().jumpDuration + kDt);
  EXPECT_NEAR(player().transform().position().y, before + dif, 0.05f);
}

}  // namespace
}  // namespace tessaro::test
