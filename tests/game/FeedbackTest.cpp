// What a player sees answer a press and a landing: the charge light growing while the press is
// held, and a ring on the top of every new block landed on, gone once it has played.
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "game/progression/LevelHandler.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

using FeedbackTest = GameFixture;

std::vector<engine::GameObject*> Ripples(engine::Engine& engine) {
  std::vector<engine::GameObject*> found;
  for (engine::GameObject* root : engine.activeScene().rootObjects()) {
    if (root->GetComponent<engine::ParticleSystem>() &&
        root->GetComponent<engine::ParticleSystem>()->style == engine::ParticleStyle::Burst) {
      found.push_back(root);
    }
  }
  return found;
}

TEST_F(FeedbackTest, TheChargeLightSpreadsGrowsAndBrightensWhileThePressIsHeld) {
  LoadGame();
  Seconds(0.6f);
  const engine::Transform* effect = player().transform().Find("Effect");
  ASSERT_NE(effect, nullptr);
  const auto& light = *effect->gameObject().GetComponent<engine::ParticleSystem>();
  // Held for as long as the jump to the next block takes, so that the next press comes.
  const int hold = FramesFor(DistanceToNext());
  ASSERT_GT(hold, 12);
  pointer_->Press(*pointer_->FindFreePoint());
  Frames(2);
  ASSERT_TRUE(effect->gameObject().activeInHierarchy());
  const float radius = light.radius, size = light.size, alpha = light.colors.at(0).w;
  Frames(hold - 2);
  EXPECT_GT(light.radius, radius);
  EXPECT_GT(light.size, size);
  EXPECT_GT(light.colors.at(0).w, alpha);
  pointer_->Release();
  Frames(1);
  EXPECT_FALSE(effect->gameObject().activeInHierarchy());
  // The next press starts small again.
  WaitForLanding();
  ASSERT_TRUE(Until([&] { return player().canJump; }));
  pointer_->Press(*pointer_->FindFreePoint());
  Frames(2);
  EXPECT_NEAR(light.radius, radius, 0.05f);
  pointer_->Release();
}

TEST_F(FeedbackTest, ALandingOnANewBlockRingsItsTopAndTheRingGoesOnceItHasPlayed) {
  LoadGame();
  Seconds(0.6f);
  ASSERT_TRUE(Ripples(*engine_).empty());
  HoldFrames(3);  // back down on the same block: no ring
  WaitForLanding();
  EXPECT_TRUE(Ripples(*engine_).empty());

  JumpToNext();
  ASSERT_FALSE(player().fallen());
  const std::vector<engine::GameObject*> rings = Ripples(*engine_);
  ASSERT_EQ(rings.size(), 1u);
  const glm::vec3 top = spawner().CurrentBlock->transform().Find("TopPos")->position();
  const glm::vec3 at = rings.front()->transform().position();
  EXPECT_NEAR(glm::distance(at, top), 0.0f, 1e-4f);
  EXPECT_TRUE(rings.front()->GetComponent<engine::ParticleSystem>()->isPlaying());
  Seconds(1.0f);
  EXPECT_TRUE(Ripples(*engine_).empty());
}

TEST_F(FeedbackTest, TheCurrentStarGoalIsReadUnderTheLevelName) {
  LoadGame();
  Frames(2);
  const engine::Transform* line = hub().Canvas->Find("GoalText");
  ASSERT_NE(line, nullptr);
  const auto& levels = progress().levelHandler->leveldatas;
  const auto& goal = levels.at(static_cast<size_t>(ConstantVariable::CurrentLevel()))
                         .Stars.at(static_cast<size_t>(ConstantVariable::CurrentStar()));
  const std::string expected =
      goal.DescriptionL.at(static_cast<size_t>(ConstantVariable::getLanguage));
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(line->gameObject().GetComponent<engine::Text>()->text, expected);
}

}  // namespace
}  // namespace tessaro::test
